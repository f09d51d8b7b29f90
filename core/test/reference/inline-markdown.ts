// The straightforward form of inlineMarkdownToHtml and the escapers: one regular
// expression pass per step, exactly as the rules read. The fast code is checked
// against it on random input.
const NUL = '\u0000';
const PLACEHOLDER = /\u0000(\d+)\u0000/g;

export const referenceEscapeHtml = (text: string): string =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export const referenceEscapeAttribute = (text: string): string => referenceEscapeHtml(text).replace(/"/g, '&quot;');

export function referenceInlineMarkdownToHtml(line: string): string {
  const pieces: string[] = [];
  const protect = (piece: string): string => {
    pieces.push(piece);
    return `${NUL}${pieces.length - 1}${NUL}`;
  };
  let text = line.replace(/\u0000/g, '\ufffd');
  text = text.replace(/<span style="color:\s*#([0-9a-fA-F]{3,8})\s*(?:;\s*)?">/g, (_, digits: string) =>
    protect(`<span style="color:#${digits.toLowerCase()}">`),
  );
  text = text.replace(/<\/span>/g, () => protect('</span>'));
  text = text.replace(/<br\s*\/?>/gi, () => protect('<br>'));
  text = referenceEscapeHtml(text);
  text = text.replace(/`([^`]+)`/g, (_, code: string) => protect(`<code>${code}</code>`));
  text = text.replace(/\*\*\*([^*]+)\*\*\*/g, '<b><i>$1</i></b>');
  text = text.replace(/\*\*([^*]+)\*\*/g, '<b>$1</b>');
  text = text.replace(/\*([^*\n][^*]*)\*/g, '<i>$1</i>');
  return text.replace(PLACEHOLDER, (_, index: string) =>
    pieces[Number(index)].replace(PLACEHOLDER, (__, inner: string) => pieces[Number(inner)]),
  );
}
