// Code spans, bold italic, bold and italic of inline Markdown. The rules are a
// code-span pass that hides each span from the rest, then three regular expression
// passes, each over the whole line left to right:
//   /\*\*\*([^*]+)\*\*\*/ -> <b><i>$1</i></b>, /\*\*([^*]+)\*\*/ -> <b>$1</b>,
//   /\*([^*\n][^*]*)\*/ -> <i>$1</i>.
// Only the runs of "*" outside code spans matter to them. A pass of k stars matches
// where a run's last k stars are followed by text (for italic, text not starting
// with a line break) and the next run holds at least k stars, whose first k close
// the match; the scan goes on after them, so the rest of that run may open the next
// match. Replaced stars become tags, which hold no "*", so later passes see the same
// runs with fewer stars. Computing on the run lengths gives the passes' result in
// one rebuild of the text.

interface StarRun {
  /** Index of the run's first star in the text. */
  at: number;
  /** Stars of the original run. */
  length: number;
  /** Stars not yet replaced by a tag. */
  stars: number;
  /** The passes (bits 1, 2, 4) whose tags replaced its first stars (closings) and its last stars (openings). */
  closed: number;
  opened: number;
}

const PASSES: readonly { stars: number; bit: number; italic: boolean }[] = [
  { stars: 3, bit: 1, italic: false },
  { stars: 2, bit: 2, italic: false },
  { stars: 1, bit: 4, italic: true },
];
const OPEN_TAGS = ['<b><i>', '<b>', '<i>'];
const CLOSE_TAGS = ['</i></b>', '</b>', '</i>'];

// Closings follow each other in pass order, openings in reverse pass order (each
// pass replaces the stars nearest the text), so the passes that applied name the tags.
const closingTags = Array.from({ length: 8 }, (_, mask) => [0, 1, 2].filter((p) => mask & (1 << p)).map((p) => CLOSE_TAGS[p]).join(''));
const openingTags = Array.from({ length: 8 }, (_, mask) => [2, 1, 0].filter((p) => mask & (1 << p)).map((p) => OPEN_TAGS[p]).join(''));

// Records reused from line to line: a long document has hundreds of thousands of runs.
const spans: number[] = [];
let spanCount = 0;
const runs: StarRun[] = [];
let runCount = 0;

/** Index pairs of the code spans' backticks: a backtick, one or more other characters, a backtick, left to right. */
function findCodeSpans(text: string): void {
  spanCount = 0;
  let open = text.indexOf('`');
  while (open >= 0) {
    const close = text.indexOf('`', open + 1);
    if (close < 0) break;
    // Two adjacent backticks enclose nothing; the second may open the next span.
    if (close === open + 1) {
      open = close;
      continue;
    }
    spans[spanCount++] = open;
    spans[spanCount++] = close;
    open = text.indexOf('`', close + 1);
  }
}

/** The runs of stars outside code spans, in order. */
function findStarRuns(text: string): void {
  runCount = 0;
  let span = 0;
  for (let at = text.indexOf('*'); at >= 0; ) {
    while (span < spanCount && spans[span + 1] < at) span += 2;
    if (span < spanCount && spans[span] < at) {
      at = text.indexOf('*', spans[span + 1] + 1);
      continue;
    }
    // A run never holds a backtick, so it ends before any code span.
    let end = at + 1;
    while (text.charCodeAt(end) === 42) end++;
    if (runCount === runs.length) runs.push({ at: 0, length: 0, stars: 0, closed: 0, opened: 0 });
    const run = runs[runCount++];
    run.at = at;
    run.length = end - at;
    run.stars = end - at;
    run.closed = 0;
    run.opened = 0;
    at = text.indexOf('*', end);
  }
}

// What follows a run's remaining stars: the tags that replaced its last stars, else the text after it.
function startsWithBreak(text: string, run: StarRun): boolean {
  return run.opened === 0 && text.charCodeAt(run.at + run.length) === 10;
}

function applyPasses(text: string): void {
  for (const pass of PASSES) {
    let previous: StarRun | undefined;
    for (let r = 0; r < runCount; r++) {
      const run = runs[r];
      if (run.stars === 0) continue;
      if (previous !== undefined && previous.stars >= pass.stars && run.stars >= pass.stars && !(pass.italic && startsWithBreak(text, previous))) {
        // The previous run's last stars open, this run's first stars close.
        previous.stars -= pass.stars;
        previous.opened |= pass.bit;
        run.stars -= pass.stars;
        run.closed |= pass.bit;
      }
      // After a match its remaining stars may open the next one.
      previous = run;
    }
  }
}

/** `text` (already escaped) with code spans and emphasis as rich text; text without "`" or "*" is returned as it is. */
export function applyCodeAndEmphasis(text: string): string {
  spanCount = 0;
  runCount = 0;
  if (text.includes('`')) findCodeSpans(text);
  if (text.includes('*')) findStarRuns(text);
  if (spanCount === 0 && runCount === 0) return text;
  applyPasses(text);
  let out = '';
  let copied = 0;
  let span = 0;
  for (let r = 0; r <= runCount; r++) {
    const run = r < runCount ? runs[r] : undefined;
    // Code spans before this run (all of them after the last).
    while (span < spanCount && (run === undefined || spans[span] < run.at)) {
      out += `${text.slice(copied, spans[span])}<code>${text.slice(spans[span] + 1, spans[span + 1])}</code>`;
      copied = spans[span + 1] + 1;
      span += 2;
    }
    if (run === undefined) break;
    out += text.slice(copied, run.at) + closingTags[run.closed] + (run.stars === 0 ? '' : '*'.repeat(run.stars)) + openingTags[run.opened];
    copied = run.at + run.length;
  }
  return out + text.slice(copied);
}
