// The output file as text: its aliases, the records under its header and rule line, read in the
// encoding the rule line says (the bytes C4h of code page 437, or U+2500 in UTF-8), code page 437
// as the screen shows it.

// Code page 437 as the screen shows its codes: the glyphs of the control codes, ASCII, and the
// codes from 80h.
const cp437 = [..."\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"].concat(
  Array.from({ length: 95 }, (_, k) => String.fromCharCode(32 + k)), ["⌂"],
  [..."ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"]);

// The lines of `bytes`, each ended by CR LF (a last line without one included), as bytes.
function lines(bytes) {
  const found = [];
  let start = 0;
  for (let at = 0; at + 1 < bytes.length; ++at) {
    if (bytes[at] === 13 && bytes[at + 1] === 10) {
      found.push(bytes.subarray(start, at));
      start = at + 2;
      ++at;
    }
  }
  if (start < bytes.length) found.push(bytes.subarray(start));
  return found;
}

// The aliases the output file `bytes` holds, in order, as text; none for a file that is not one
// of KELDO's (no rule line under its first line).
export function fileAliases(bytes) {
  const [, rule, ...records] = lines(bytes);
  if (!rule) return [];
  const utf8 = rule[0] === 0xe2 && rule[1] === 0x94 && rule[2] === 0x80;
  if (!utf8 && rule[0] !== 0xc4) return [];
  const decoder = new TextDecoder("utf-8");
  return records.map((record) => (utf8 ? decoder.decode(record) : [...record].map((code) => cp437[code]).join("")));
}
