import { markupText } from '../logic/html.js';
import { typedDate } from '../logic/checks.js';
import { releasePicturesNotShown } from '../store/pictures.js';
import { labelTableCells } from './table-cards.js';
import { textIn } from './query.js';

// Element queries and the page's own way of reading a form's inputs live in query.js, which the
// login page's small script takes without the rest.
export { $, $$, textIn, setInput } from './query.js';

// A typed date or month as stored (YYYY-MM-DD, YYYY-MM); '' when empty, null when it is no date.
export function dateIn(id, kind = 'date') {
  return typedDate(textIn(id), kind);
}

// Plain text given here is shown as text, never taken for markup.
export function showMarkup(element, markup) {
  element.innerHTML = markupText(markup);
  labelTableCells(element);
  releaseOffScreenPictures();
}

// Once the page is drawn, the pictures it no longer shows give back their object URLs.
let releaseDue = false;
function releaseOffScreenPictures() {
  if (releaseDue) return;
  releaseDue = true;
  queueMicrotask(() => {
    releaseDue = false;
    releasePicturesNotShown(new Set(Array.from(document.images, (image) => image.getAttribute('src')).filter((src) => src && src.startsWith('blob:'))));
  });
}
