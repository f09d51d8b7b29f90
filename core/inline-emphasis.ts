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
  /** Tags that replaced its first stars (closings) and its last stars (openings). */
  closing: string;
  opening: string;
}

const PASSES: readonly { stars: number; open: string; close: string; italic: boolean }[] = [
  { stars: 3, open: '<b><i>', close: '</i></b>', italic: false },
  { stars: 2, open: '<b>', close: '</b>', italic: false },
  { stars: 1, open: '<i>', close: '</i>', italic: true },
];

/** Index pairs of the code spans' backticks: a backtick, one or more other characters, a backtick, left to right. */
function codeSpans(text: string): number[] {
  const spans: number[] = [];
  let open = text.indexOf('`');
  while (open >= 0) {
    const close = text.indexOf('`', open + 1);
    if (close < 0) break;
    // Two adjacent backticks enclose nothing; the second may open the next span.
    if (close === open + 1) {
      open = close;
      continue;
    }
    spans.push(open, close);
    open = text.indexOf('`', close + 1);
  }
  return spans;
}

/** The runs of stars outside code spans, in order. */
function starRuns(text: string, spans: readonly number[]): StarRun[] {
  const runs: StarRun[] = [];
  let span = 0;
  for (let at = text.indexOf('*'); at >= 0; ) {
    while (span < spans.length && spans[span + 1] < at) span += 2;
    if (span < spans.length && spans[span] < at) {
      at = text.indexOf('*', spans[span + 1] + 1);
      continue;
    }
    // A run never holds a backtick, so it ends before any code span.
    let end = at + 1;
    while (text.charCodeAt(end) === 42) end++;
    runs.push({ at, length: end - at, stars: end - at, closing: '', opening: '' });
    at = text.indexOf('*', end);
  }
  return runs;
}

// What follows a run's remaining stars: the tags that replaced its last stars, else the text after it.
function startsWithBreak(text: string, run: StarRun): boolean {
  return run.opening === '' && text.charCodeAt(run.at + run.length) === 10;
}

function applyPasses(text: string, runs: StarRun[]): void {
  for (const pass of PASSES) {
    let previous: StarRun | undefined;
    for (const run of runs) {
      if (run.stars === 0) continue;
      if (previous !== undefined && previous.stars >= pass.stars && run.stars >= pass.stars && !(pass.italic && startsWithBreak(text, previous))) {
        // The previous run's last stars open, this run's first stars close.
        previous.stars -= pass.stars;
        previous.opening = pass.open + previous.opening;
        run.stars -= pass.stars;
        run.closing += pass.close;
      }
      // After a match its remaining stars may open the next one.
      previous = run;
    }
  }
}

/** `text` (already escaped) with code spans and emphasis as rich text; text without "`" or "*" is returned as it is. */
export function applyCodeAndEmphasis(text: string): string {
  const spans = text.includes('`') ? codeSpans(text) : [];
  const runs = text.includes('*') ? starRuns(text, spans) : [];
  if (spans.length === 0 && runs.length === 0) return text;
  applyPasses(text, runs);
  let out = '';
  let copied = 0;
  let span = 0;
  for (let r = 0; r <= runs.length; r++) {
    const run = runs[r];
    // Code spans before this run (all of them after the last).
    while (span < spans.length && (run === undefined || spans[span] < run.at)) {
      out += `${text.slice(copied, spans[span])}<code>${text.slice(spans[span] + 1, spans[span + 1])}</code>`;
      copied = spans[span + 1] + 1;
      span += 2;
    }
    if (run === undefined) break;
    out += text.slice(copied, run.at) + run.closing + '*'.repeat(run.stars) + run.opening;
    copied = run.at + run.length;
  }
  return out + text.slice(copied);
}
