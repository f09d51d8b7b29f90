// Bold italic, bold and italic of inline Markdown. The rules are three regular
// expression passes, each over the whole line left to right:
//   /\*\*\*([^*]+)\*\*\*/ -> <b><i>$1</i></b>, /\*\*([^*]+)\*\*/ -> <b>$1</b>,
//   /\*([^*\n][^*]*)\*/ -> <i>$1</i>.
// Only the runs of "*" matter to them. A pass of k stars matches where a run's last
// k stars are followed by text (for italic, text not starting with a line break) and
// the next run holds at least k stars, whose first k close the match; the scan goes
// on after them, so the rest of that run may open the next match. Replaced stars
// become tags, which hold no "*", so later passes see the same runs with fewer stars.
// Computing on the run lengths gives the passes' result in one rebuild of the text.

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

function starRuns(text: string): StarRun[] {
  const runs: StarRun[] = [];
  for (let at = text.indexOf('*'); at >= 0; ) {
    let end = at + 1;
    while (text.charCodeAt(end) === 42) end++;
    runs.push({ at, length: end - at, stars: end - at, closing: '', opening: '' });
    at = text.indexOf('*', end);
  }
  return runs;
}

/** `text` with the three emphasis passes applied; text without "*" is returned as it is. */
export function applyEmphasis(text: string): string {
  if (!text.includes('*')) return text;
  const runs = starRuns(text);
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
        // Its remaining stars may open the next match.
        previous = run;
        continue;
      }
      previous = run;
    }
  }
  let out = '';
  let copied = 0;
  for (const run of runs) {
    out += text.slice(copied, run.at) + run.closing + '*'.repeat(run.stars) + run.opening;
    copied = run.at + run.length;
  }
  return out + text.slice(copied);
}

// What follows a run's remaining stars: the tags that replaced its last stars, else the text after it.
function startsWithBreak(text: string, run: StarRun): boolean {
  return run.opening === '' && text.charCodeAt(run.at + run.length) === 10;
}
