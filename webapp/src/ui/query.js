// Element queries, and the page's own way of reading and filling a form's inputs.

export const $ = (selector) => document.querySelector(selector);
export const $$ = (selector) => Array.from(document.querySelectorAll(selector));

export function textIn(id) {
  return document.getElementById(id).value;
}

export function setInput(id, value) {
  document.getElementById(id).value = value;
}
