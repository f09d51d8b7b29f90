// Which decoder a file's first bytes ask for; a byte-order mark is dropped by the decoder.
function encodingOf(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be';
  return 'utf-8';
}

// A long file is decoded this many bytes at a time (even, for UTF-16), the page answering between.
const DECODE_CHUNK_BYTES = 1024 * 1024;

/** The bytes as text: UTF-8, or UTF-16 after its byte-order mark; invalid sequences become U+FFFD. */
export async function decodeFileBytes(bytes: Uint8Array, pause: () => Promise<void>): Promise<string> {
  const decoder = new TextDecoder(encodingOf(bytes));
  if (bytes.length <= DECODE_CHUNK_BYTES) return decoder.decode(bytes);
  const parts: string[] = [];
  for (let from = 0; from < bytes.length; from += DECODE_CHUNK_BYTES) {
    // A character cut at a chunk's end is finished by the next chunk (streaming).
    parts.push(decoder.decode(bytes.subarray(from, from + DECODE_CHUNK_BYTES), { stream: true }));
    await pause();
  }
  parts.push(decoder.decode());
  return parts.join('');
}

export async function readFileText(file: Blob, pause: () => Promise<void>): Promise<string> {
  return decodeFileBytes(new Uint8Array(await file.arrayBuffer()), pause);
}
