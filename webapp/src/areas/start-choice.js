/*
 * The first start of a device without data asks once how to begin: with the landlord's own data (an
 * empty document) or with the sample to look around. Until the answer the page holds an empty
 * document in memory that is never saved, so a device that was never answered still has nothing
 * stored and asks again. Another window's answer counts for this one too.
 */
import { emptyDocument, sampleDocument } from '../logic/seed.js';
import { currentDoc, replaceDoc } from '../store/document.js';
import { $ } from '../ui/dom.js';
import { focusViewHeading } from '../ui/focus.js';
import { save } from '../ui/changes.js';
import { drawPage } from '../ui/shell.js';

// The unsaved document of a device still to answer; null once answered here or in another window.
let placeholder = null;

export function awaitStartChoice() {
  placeholder = emptyDocument();
  replaceDoc(placeholder);
}

// Another window's answer replaces the placeholder with the document it stored.
function answered() {
  if (placeholder !== null && currentDoc() !== placeholder) placeholder = null;
  return placeholder === null;
}

function showShell() {
  $('#startChoice').classList.add('hidden');
  $('#appShell').classList.remove('hidden');
}

// After login: the application, or the question while this device has no data.
export function showWorkspace() {
  if (!answered()) {
    $('#appShell').classList.add('hidden');
    $('#startChoice').classList.remove('hidden');
    $('#startTitle').focus();
    return;
  }
  showShell();
  drawPage();
}

export function hideWorkspace() {
  $('#appShell').classList.add('hidden');
  $('#startChoice').classList.add('hidden');
}

// Drawn with the page: when another window answered while the question shows here, its data shows.
function showShellOnceAnswered() {
  if (answered() && !$('#startChoice').classList.contains('hidden')) showShell();
}

// Stores the chosen document; a window that answered first wins (the save then takes its document).
function begin(doc) {
  if (answered()) {
    showWorkspace();
    return Promise.resolve(true);
  }
  placeholder = null;
  replaceDoc(doc);
  showWorkspace();
  focusViewHeading();
  return save();
}

// A device that joins sync before it answered starts with an empty document, which sync fills.
export function beginForSync() {
  return answered() ? Promise.resolve(true) : begin(emptyDocument());
}

export const startChoiceWiring = {
  actions: [
    ['startEmpty', () => begin(emptyDocument())],
    ['startSample', () => begin(sampleDocument())]
  ],
  frameParts: [showShellOnceAnswered]
};
