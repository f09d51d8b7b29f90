/**
 * Lengths of the runs of the same items (by identity) at the start and at the end of two
 * lists, never overlapping: what lies between them is all that changed from `before` to `after`.
 */
export function sameEnds<T>(after: readonly T[], before: readonly T[]): [head: number, tail: number] {
  const shorter = Math.min(after.length, before.length);
  let head = 0;
  while (head < shorter && after[head] === before[head]) head++;
  let tail = 0;
  while (tail < shorter - head && after[after.length - 1 - tail] === before[before.length - 1 - tail]) tail++;
  return [head, tail];
}
