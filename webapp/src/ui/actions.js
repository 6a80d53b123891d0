// One delegated listener per event for the whole page. An element names its action either with
// `data-action` or with one of the data attributes that main.js registers (such as
// `data-viewtenant`); the nearest such element to the event's target handles it.

// `input` comes with every keystroke in a text box; `compositionend` when a word typed through an
// input method is done, whose own keystrokes' input events say they are composing.
const handlers = { click: new Map(), change: new Map(), input: new Map(), compositionend: new Map() };
const attributes = { click: [], change: [], input: [], compositionend: [] };

// `name` is either a `data-action` value or a data attribute's name (starting with "data-").
// The handler receives the element and the event.
export function onAction(name, handler, event = 'click') {
  handlers[event].set(name, handler);
  if (name.startsWith('data-')) attributes[event].push(name);
}

function handlerFor(element, event) {
  const named = element.getAttribute('data-action');
  if (named !== null && handlers[event].has(named)) return handlers[event].get(named);
  const attribute = attributes[event].find((name) => element.hasAttribute(name));
  return attribute ? handlers[event].get(attribute) : null;
}

function dispatch(event) {
  for (let element = event.target; element && element.nodeType === 1; element = element.parentElement) {
    const handler = handlerFor(element, event.type);
    if (handler) {
      handler(element, event);
      return;
    }
  }
}

export function listenForActions() {
  Object.keys(handlers).forEach((type) => document.addEventListener(type, dispatch));
}
