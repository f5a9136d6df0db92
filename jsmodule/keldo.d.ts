// The types of the keldo package: the aliases that `keldo -n` prints, for JavaScript programs.

/**
 * What aliases() and aliasText() take: a list (`list` or `words`, exactly one of them) and the
 * options of `keldo -n`, each named as here. An option left out, or given as undefined, is not
 * given.
 */
export interface AliasOptions {
  /**
   * A list file's bytes, read as `keldo --list FILE` reads a list: items ended by commas and line
   * ends, optionally in double quotes, up to 16 777 215 of them. A string is taken as its UTF-8
   * bytes.
   */
  list?: string | ArrayBuffer | ArrayBufferView;
  /**
   * Instead of `list`, the words: each string one word exactly as it stands (commas, blanks and
   * line ends stay in it), taken as its UTF-8 bytes.
   */
  words?: readonly string[];
  /**
   * How many aliases: a whole number from 0 to 18 446 744 073 709 551 615, as a number, a bigint
   * or a string of decimal digits (as `-n` takes it). 16, one page, when left out. A count the
   * module cannot hold is refused before the first alias: for aliases(), more than 134 217 725
   * (the longest array V8 holds) or more memory than the JavaScript heap has left; for
   * aliasText(), a text longer than a string holds (536 870 888 UTF-16 code units).
   */
  count?: number | bigint | string;
  /**
   * The time of day to seed from, as `--at` takes it: "HH:MM", "HH:MM:SS" or "HH:MM:SS.hh", the
   * hour 0 to 23. The clock's local time when left out.
   */
  at?: string;
  /** true: a line ending in LF alone ends a word, as CR LF does (`--lf`). false when left out. */
  lf?: boolean;
  /**
   * How the list's bytes are read (`--encoding`): "auto" (the default: UTF-8 when they are valid
   * UTF-8, else code page 437), "cp437", "utf-8", "latin1" (ISO 8859-1) or "cp1252", in any case,
   * with the usual other spellings ("UTF8", "ISO-8859-1", "windows-1252"...).
   */
  encoding?: string;
  /** What stands between the two words of each alias (`-d`); a blank when left out. */
  delimiter?: string;
  /** true: no alias twice (`-u`). false when left out. */
  unique?: boolean;
}

/**
 * What the list gives that ends a call: the `code` of the Error thrown.
 * - "BAD_LIST": the list cannot be read: more words than a list holds, a word of more than
 *   32 766 bytes, blanks where a word should begin at its end, bytes that are not valid UTF-8
 *   under `encoding: "utf-8"`.
 * - "NO_ALIAS": no two words of the list form an alias (fewer than two words without "@", only
 *   words ending in "*", or only words ending in ".").
 * - "TOO_FEW_DIFFERENT": under `unique`, the list gives fewer different aliases than `count`.
 * - "ALIAS_TOO_LONG": two words of the list are too long to stand together (more than 32 767
 *   bytes).
 * - "OUT_OF_MEMORY": the module's own memory ran out.
 */
export type KeldoErrorCode = "BAD_LIST" | "NO_ALIAS" | "TOO_FEW_DIFFERENT" | "ALIAS_TOO_LONG" | "OUT_OF_MEMORY";

/** The Error thrown for what the list gives; its message says what, in the module's terms. */
export interface KeldoError extends Error {
  code: KeldoErrorCode;
}

/**
 * The aliases that `keldo -n COUNT --list FILE` prints for the same list, options and second, in
 * order, each a string of the list's characters. Repeated aliases of a small list are the same
 * string.
 *
 * @throws {TypeError} for what is no call: no options object, an option it does not know, neither
 *   or both of `list` and `words`, a value of the wrong type.
 * @throws {RangeError} for a value out of range: a count that is no whole number, or more than the
 *   module can hold; an `at` that is no time; an encoding it does not know.
 * @throws {KeldoError} for what the list gives, with its `code`.
 */
export function aliases(options: AliasOptions): string[];

/**
 * What `keldo -n COUNT --list FILE` writes for the same list, options and second: the aliases of
 * aliases() in one string, each followed by "\n". Quicker than aliases() where the aliases are to
 * be written out.
 *
 * @throws {TypeError} as aliases() throws it.
 * @throws {RangeError} as aliases() throws it, and for a text longer than a string holds.
 * @throws {KeldoError} as aliases() throws it.
 */
export function aliasText(options: AliasOptions): string;
