// Markup built from text: every interpolated value is escaped unless it is already markup, so a
// record's text can never become tags or attributes on the page.

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(value) {
  if (value === undefined || value === null) return '';
  return String(value).replace(/[&<>"']/g, (ch) => ESCAPES[ch]);
}

// No text form of its own: markup glued to text with + shows as [object Object] and is caught at once.
class Markup {
  constructor(text) {
    this.text = text;
  }
}

// For markup that comes from this program's own constants, never from a record, a form or a file.
export function trusted(text) {
  return new Markup(String(text));
}

export function isMarkup(value) {
  return value instanceof Markup;
}

// Lists are joined without separators, each member handled like a single value.
function piece(value) {
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(piece).join('');
  return esc(value);
}

// A template's own line breaks, with the indentation after them, are dropped, so markup can be laid
// out over several lines and still match what the stylesheet expects; a line break that belongs in
// the page is given as a value (`${'\n'}`).
const compacted = new WeakMap();
function compact(strings) {
  let parts = compacted.get(strings);
  if (!parts) {
    parts = strings.map((part) => part.replace(/\n\s*/g, ''));
    compacted.set(strings, parts);
  }
  return parts;
}

export function html(strings, ...values) {
  const parts = compact(strings);
  let text = parts[0];
  for (let i = 0; i < values.length; i++) text += piece(values[i]) + parts[i + 1];
  return new Markup(text);
}

// Joins markup pieces into one, escaping any that are plain text.
export function joined(pieces) {
  return new Markup(piece(pieces));
}

// The text of markup as the page takes it.
export function markupText(markup) {
  return piece(markup);
}
