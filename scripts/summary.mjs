// Sums the suites' reports into the one closing line "N passed, N failed".
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;

for (const name of readdirSync(dir)) {
  const text = readFileSync(join(dir, name), 'utf8');
  if (name.endsWith('.json')) {
    const { stats } = JSON.parse(text);
    passed += stats.expected + stats.flaky;
    failed += stats.unexpected;
    skipped += stats.skipped;
  } else if (name.endsWith('.xml')) {
    const attr = (key) => Number(new RegExp(`<testsuite[^>]*\\s${key}="(\\d+)"`).exec(text)?.[1] ?? 0);
    const bad = attr('failures') + attr('errors');
    const skip = attr('skipped') + attr('disabled');
    passed += attr('tests') - bad - skip;
    failed += bad;
    skipped += skip;
  }
}
if (!existsSync(join(dir, 'page.json'))) failed += 1; // the page suites did not report at all

console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ''}`);
process.exit(failed ? 1 : 0);
