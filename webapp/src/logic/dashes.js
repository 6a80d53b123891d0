// The dashes people type or paste between digits: the hyphen of the keyboard, the hyphens and dashes
// of word processors and phones (non-breaking hyphen, figure dash, en and em dash, horizontal bar),
// the minus sign, and the small and full-width forms of East Asian keyboards. One set for every rule
// that looks past dashes (phone numbers, search); the server's phone reader keeps the same list.
export const DASH_CLASS = '\\-\\u2010-\\u2015\\u2212\\ufe58\\ufe63\\uff0d';
