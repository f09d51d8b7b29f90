import { expect, test } from '../../tests/support/fixtures';
import { limitShift, resizedWidths, workingWidths } from '../table-resize';

test.describe('column resize arithmetic', () => {
  const cases = [
    { title: 'a quarter of the table to the right', start: [50, 50], column: 0, dx: 100, width: 400, expected: [75, 25] },
    { title: 'past the floor on the right neighbour', start: [50, 50], column: 0, dx: 300, width: 400, expected: [94, 6] },
    { title: 'past the floor on the left neighbour', start: [50, 50], column: 0, dx: -1000, width: 400, expected: [6, 94] },
    { title: 'a middle border leaves the outer columns alone', start: [20, 30, 50], column: 1, dx: -50, width: 500, expected: [20, 20, 60] },
    { title: 'no rounding', start: [100 / 3, 100 / 3, 100 / 3], column: 0, dx: 10, width: 300, expected: [100 / 3 + 10 / 3, 100 / 3 - 10 / 3, 100 / 3] },
    { title: 'crossed limits: the lower limit wins', start: [4, 4, 92], column: 0, dx: -50, width: 100, expected: [6, 2, 92] },
    { title: 'a zero-width table counts as 1 px', start: [50, 50], column: 0, dx: 0.1, width: 0, expected: [60, 40] },
    { title: 'the last column has no border to move', start: [50, 50], column: 1, dx: 40, width: 400, expected: [50, 50] },
  ];
  for (const c of cases) {
    test(c.title, () => {
      const start = c.start.slice();
      const result = resizedWidths(start, c.column, c.dx, c.width);
      expect(result).toHaveLength(c.expected.length);
      result.forEach((w, i) => expect(w).toBeCloseTo(c.expected[i], 10));
      expect(result.reduce((s, w) => s + w, 0)).toBeCloseTo(c.start.reduce((s, w) => s + w, 0), 10);
      expect(start).toEqual(c.start);
    });
  }

  test('the shift stays within both floors', () => {
    expect(limitShift(50, 50, 30)).toBe(30);
    expect(limitShift(50, 50, 60)).toBe(44);
    expect(limitShift(50, 50, -60)).toBe(-44);
    expect(limitShift(5, 5, 0)).toBe(1);
  });

  test('working widths: a matching list is copied, anything else gives equal columns', () => {
    const own = [30, 70];
    const copy = workingWidths(own, 2);
    expect(copy).toEqual([30, 70]);
    expect(copy).not.toBe(own);
    for (const colWidths of [undefined, null, [50, 50], [10, 'x', 90], 'wide', [1, NaN, 2]]) {
      expect(workingWidths(colWidths, 3)).toEqual([100 / 3, 100 / 3, 100 / 3]);
    }
  });
});
