// Options of a select that holds a stored value. A browser select whose value matches none of its
// options shows its first option while the stored value still acts, so label and effect disagree;
// the stored value is therefore offered as an option of its own until the user picks another.

/** The options, with the stored value added at the end when none of them is it. */
export function withStoredOption(options: readonly string[], stored: string): string[] {
  return options.includes(stored) ? [...options] : [...options, stored];
}
