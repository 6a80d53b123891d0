/*
 * Reading a form's values through the checks they must pass. Each reader notes the reason a value
 * fails; `passed()` then shows every reason next to its field in the page's language, moves the
 * focus to the first, and tells whether the form may be stored.
 */
import { html } from '../logic/html.js';
import { tr } from '../logic/language.js';
import { amountOf, amountProblem, dueDayProblem, PROBLEMS, typedDate } from '../logic/checks.js';
import { normalisePhone } from '../logic/phone.js';
import { $$, showMarkup } from './dom.js';

function clearProblems() {
  $$('.fieldProblem').forEach((note) => note.remove());
  $$('[aria-invalid="true"]').forEach((control) => {
    control.removeAttribute('aria-invalid');
    control.removeAttribute('aria-describedby');
  });
}

function showProblem(id, problem) {
  const control = document.getElementById(id);
  const note = document.createElement('small');
  note.className = 'fieldProblem';
  note.id = `${id}Problem`;
  showMarkup(note, html`${tr(problem[0], problem[1])}`);
  control.setAttribute('aria-invalid', 'true');
  control.setAttribute('aria-describedby', note.id);
  control.closest('.field').append(note);
}

export function formCheck() {
  const problems = [];
  // One reason per field: the first found is the one to mend.
  const note = (id, problem) => {
    if (problem && !problems.some(([noted]) => noted === id)) problems.push([id, problem]);
  };
  return {
    note,
    // A number input holding what is no number reads as empty; `badInput` tells the two apart.
    amount(id) {
      const input = document.getElementById(id);
      note(id, input.validity && input.validity.badInput ? PROBLEMS.notANumber : amountProblem(input.value));
      return amountOf(input.value);
    },
    // An empty due day gives `fallback`.
    dueDay(id, fallback) {
      const input = document.getElementById(id);
      note(id, input.validity && input.validity.badInput ? PROBLEMS.dueDay : dueDayProblem(input.value));
      return input.value.trim() === '' ? fallback : amountOf(input.value);
    },
    // A date ('date') or month ('month') as stored, from what was typed or picked; empty stays empty.
    date(id, kind = 'date') {
      const stored = typedDate(document.getElementById(id).value, kind);
      if (stored === null) note(id, PROBLEMS[kind]);
      return stored || '';
    },
    // A mobile number as stored (01XXXXXXXXX); an optional one may stay empty.
    phone(id, { optional = false } = {}) {
      const typed = document.getElementById(id).value.trim();
      if (typed === '') {
        if (!optional) note(id, PROBLEMS.required);
        return '';
      }
      const { phone, problem } = normalisePhone(typed);
      note(id, problem);
      return phone || typed;
    },
    passed() {
      clearProblems();
      problems.forEach(([id, problem]) => showProblem(id, problem));
      if (problems.length) document.getElementById(problems[0][0]).focus();
      return problems.length === 0;
    }
  };
}
