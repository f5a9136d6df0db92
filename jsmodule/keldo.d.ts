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
  /** true: no alias twice (`-u`), as written under the naming options. false when left out. */
  unique?: boolean;
  /**
   * Instead of the clock or `at`, seed from this text, as `--key` does: the same key gives the same
   * aliases for the same list and options here, in `keldo -n --key` and on the page with `key=`.
   * Hashed by SHA-256 as its UTF-8 bytes; not empty. Cannot be given with `at`.
   */
  key?: string;
  /**
   * Block lists, as `--block FILE` reads each file: a string is one block list's text, an array
   * one text a list. One rule a line (blank lines and lines beginning with "#" are none): a word
   * blocks every alias with that word, two words that lead and tail together, `*text*` every alias
   * whose letters, without blanks, hold the text; case and accents do not count. A line that is no
   * rule is refused (a RangeError naming it as `block` or `block[i]` and its line number).
   */
  block?: string | readonly string[];
  /**
   * How each word is written (`--case`): "asis" (the default), "lower", "upper" or "title" (the
   * first letter that has a case in upper case, the rest in lower case), in any case.
   */
  case?: "asis" | "lower" | "upper" | "title" | (string & {});
  /**
   * true: the letters folded to ASCII (`--ascii`); an alias with a letter that has no ASCII form
   * is left out. false when left out.
   */
  ascii?: boolean;
  /**
   * No alias longer than this many characters as written, the delimiter counted
   * (`--max-length`): a whole number from 1 to 18 446 744 073 709 551 615, as a number, a bigint
   * or a string of digits. No limit when left out.
   */
  maxLength?: number | bigint | string;
}

/** What aliasText() takes: the options of aliases(), and the form of its text. */
export interface AliasTextOptions extends AliasOptions {
  /**
   * What the text is (`--format`): "text" (the default: each alias and a line end), "csv" (the
   * header `alias,lead,tail` and a record an alias, each line ended by CR LF, as RFC 4180 has
   * it) or "json" (an object {"alias","lead","tail"} a line), in any case. aliases() has none, and
   * throws a TypeError for it.
   */
  format?: "text" | "csv" | "json" | (string & {});
}

/**
 * What the list gives that ends a call: the `code` of the Error thrown.
 * - "BAD_LIST": the list cannot be read: more words than a list holds, a word of more than
 *   32 766 bytes, blanks where a word should begin at its end, bytes that are not valid UTF-8
 *   under `encoding: "utf-8"`.
 * - "NO_ALIAS": no two words of the list form an alias (fewer than two words without "@", only
 *   words ending in "*", or only words ending in "."), or the naming options (`block`, `ascii`,
 *   `maxLength`) rule out every alias the list gives.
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
 * @throws {TypeError} for what is no call: no options object, an option it does not know (and
 *   `format`, which is aliasText()'s), neither or both of `list` and `words`, a value of the wrong
 *   type.
 * @throws {RangeError} for a value out of range: a count that is no whole number, or more than the
 *   module can hold; an `at` that is no time; an encoding or a case it does not know; an empty
 *   `key`, or one given with `at`; a `maxLength` that is no whole number from 1; a line of a
 *   `block` text that is no rule.
 * @throws {KeldoError} for what the list gives, with its `code`.
 */
export function aliases(options: AliasOptions): string[];

/**
 * What `keldo -n COUNT --list FILE` writes for the same list, options and second: the aliases of
 * aliases() in one string, each followed by "\n", or under `format` their records as
 * `--format` writes them. Quicker than aliases() where the aliases are to be written out.
 *
 * @throws {TypeError} as aliases() throws it.
 * @throws {RangeError} as aliases() throws it, for a format it does not know, and for a text
 *   longer than a string holds.
 * @throws {KeldoError} as aliases() throws it.
 */
export function aliasText(options: AliasTextOptions): string;
