// Text lengths as the core counts them. The core limits every free text in bytes of UTF-8, so a
// form that counted characters would pass a name of umlauts that the core then refuses; every
// form rule that mirrors one of the core's limits measures with utf8Length instead.

/** The number of bytes the text takes in UTF-8 (an umlaut 2, most other letters 3, an emoji 4). */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 3; // a lone surrogate is sent as the replacement character
    } else bytes += 3;
  }
  return bytes;
}

/** True when the text fits a limit of the core given in bytes. */
export function fitsBytes(text: string, limit: number): boolean {
  return utf8Length(text) <= limit;
}

/** The message for a text over its limit; umlauts are the case a user meets. */
export function tooLongMessage(subject: string, limit: number, plural = false): string {
  return `${subject} ${plural ? "sind" : "ist"} zu lang (höchstens ${limit} Zeichen, Umlaute zählen doppelt).`;
}
