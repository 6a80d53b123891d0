// Image capture for the tenant form (camera or file, scaled to a JPEG data URL) and the viewer.
import { html } from '../../logic/html.js';
import { tr } from '../../logic/language.js';
import { modal } from '../../ui/dialog.js';
import { showMarkup } from '../../ui/dom.js';
import { pictureSource } from '../../store/pictures.js';

export const PHOTO_PLACEHOLDER = 'assets/photo-placeholder.svg';
const IMAGE_MAX_SIDE = 1000;
const JPEG_QUALITY = 0.72;

// The pictures of the open form by slot key; replaced whole when a form opens or closes, so an
// encoding that finishes after its form closed lands in a store nobody reads.
let draftImages = {};
// The encodings still running for the open form's store.
let encodings = new Set();

export function startDraftImages(initial) {
  draftImages = initial;
  encodings = new Set();
}

export function dropDraftImages() {
  draftImages = {};
  encodings = new Set();
}

// Resolves once every picture picked in the open form is ready (or refused).
export function draftImagesReady() {
  return Promise.all([...encodings]);
}

export function draftImagesPending() {
  return encodings.size > 0;
}

// The pictures the open form holds, and whether a pick is still being prepared: a form's changes.
export function draftImagesState() {
  return JSON.stringify([draftImages, encodings.size > 0]);
}

export function draftImage(key) {
  return draftImages[key];
}

// `blank` is the picture of an empty slot; without one an empty slot shows as an empty frame, so
// that no stand-in is taken for a real document.
export function uploadBox(key, title, current, capture, blank = '') {
  const source = pictureSource(draftImages[key] || current) || blank;
  const input = (hint) => html`<input type="file" accept="image/*"${hint ? html` capture="${hint}"` : ''} data-imgkey="${key}">`;
  return html`
    <div class="photoBox">
      <h4>${title}</h4>
      ${source ? html`<img id="prev_${key}" src="${source}" alt="" data-blank="${blank}">`
    : html`<img id="prev_${key}" class="emptySlot" alt="" data-blank="${blank}">`}
      <p class="formNote slotNote" id="note_${key}" role="status"></p>
      <div class="uploadRow">
        <label class="ghost mini uploadBtn">📷 ${tr('ক্যামেরা', 'Camera')}${input(capture || 'environment')}</label>
        <label class="ghost mini uploadBtn">🖼 ${tr('ফাইল/গ্যালারি', 'File/Gallery')}${input('')}</label>
        <button type="button" class="danger mini" data-clearimg="${key}">${tr('মুছুন', 'Clear')}</button>
      </div>
    </div>`;
}

// The newest pick or clear of a key wins, whichever encoding finishes last.
const imageTurns = new WeakMap();
function takeImageTurn(store, key) {
  const turns = imageTurns.get(store) || {};
  imageTurns.set(store, turns);
  turns[key] = (turns[key] || 0) + 1;
  return turns[key];
}

// A line under the slot: that the picture is being prepared, or that the file was no picture.
function slotNote(key, text, problem) {
  const note = document.getElementById('note_' + key);
  if (!note) return;
  note.className = problem ? 'fieldProblem slotNote' : 'formNote slotNote';
  showMarkup(note, html`${text}`);
}

function pickImage(input) {
  const key = input.getAttribute('data-imgkey');
  const store = draftImages;
  const running = encodings;
  const preview = document.getElementById('prev_' + key);
  const file = input.files[0];
  // Emptied so that choosing the same file again counts as a new pick.
  input.value = '';
  if (!file) return;
  const turn = takeImageTurn(store, key);
  slotNote(key, tr('ছবি প্রস্তুত হচ্ছে...', 'Preparing the picture...'), false);
  const encoding = fileToData(file).then((data) => {
    if (imageTurns.get(store)[key] !== turn) return;
    if (store !== draftImages) return;
    if (data === null) {
      slotNote(key, tr('এই ফাইলটি ছবি হিসেবে পড়া যায়নি। অন্য একটি ছবি বেছে নিন।', 'This file could not be read as a picture. Choose another one.'), true);
      return;
    }
    store[key] = data;
    slotNote(key, '', false);
    if (preview && preview.isConnected) showPreview(preview, data);
  });
  running.add(encoding);
  encoding.then(() => running.delete(encoding));
}

function clearImage(button) {
  const key = button.getAttribute('data-clearimg');
  takeImageTurn(draftImages, key);
  draftImages[key] = '';
  slotNote(key, '', false);
  const preview = document.getElementById('prev_' + key);
  if (preview) showPreview(preview, preview.dataset.blank);
}

function showPreview(preview, source) {
  preview.classList.toggle('emptySlot', !source);
  if (source) preview.src = source;
  else preview.removeAttribute('src');
}

function scaledSize(width, height) {
  if (width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE) return [width, height];
  const k = Math.min(IMAGE_MAX_SIDE / width, IMAGE_MAX_SIDE / height);
  return [Math.round(width * k), Math.round(height * k)];
}

// The picture as a scaled JPEG data URL, or null for anything that cannot be read, decoded or drawn.
function fileToData(file) {
  return new Promise((resolve) => encodeFile(file, resolve));
}

function encodeFile(file, done) {
  const reader = new FileReader();
  reader.onerror = () => done(null);
  reader.onload = () => {
    const image = new Image();
    image.onerror = () => done(null);
    image.onload = () => {
      // A picture without a size of its own (some SVG files) would encode as an empty canvas.
      if (!image.naturalWidth || !image.naturalHeight) {
        done(null);
        return;
      }
      const [width, height] = scaledSize(image.naturalWidth, image.naturalHeight);
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      let data;
      try {
        canvas.getContext('2d').drawImage(image, 0, 0, width, height);
        data = canvas.toDataURL('image/jpeg', JPEG_QUALITY);
      } catch (e) {
        done(null);
        return;
      }
      // Where JPEG cannot be made the browser gives PNG or "data:,"; only a JPEG is kept.
      done(data.startsWith('data:image/jpeg') ? data : null);
    };
    image.src = reader.result;
  };
  reader.readAsDataURL(file);
}

export function viewableImage(value, className) {
  const source = pictureSource(value);
  return html`<img${className ? html` class="${className}"` : ''} src="${source}" data-image="${source}" alt="">`;
}

export function showImage(src) {
  modal(tr('ছবি', 'Image'), html`<div style="text-align:center"><img class="imagePreview" src="${src}" alt=""></div>`, '');
}

export const imagesWiring = {
  actions: [
    ['data-imgkey', pickImage, 'change'],
    ['data-clearimg', clearImage],
    ['data-image', (image) => showImage(image.getAttribute('data-image'))]
  ]
};
