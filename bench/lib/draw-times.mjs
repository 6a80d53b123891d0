// In the page: a click on the view's navigation button until the page is laid out again, next to
// the same markup put in place bare and laid out, alternating. With `afterChange` each drawing
// follows a change of the document (`window.markDocumentChanged`, set by the caller, does what a
// saved change does besides drawing): 'idle' lets the page go idle between the change and the click,
// as the landlord's next click always does; 'at once' clicks in the same task, so nothing worked out
// from the document can be ready.
export async function drawTimes([key, rounds, afterChange = '']) {
  const main = document.getElementById('main');
  const layout = () => document.body.offsetHeight;
  const idle = () => new Promise((resolve) => requestIdleCallback(() => setTimeout(resolve, 0)));
  const result = { view: [], bare: [] };
  for (let i = 0; i < rounds; i++) {
    main.innerHTML = '';
    layout();
    if (afterChange) window.markDocumentChanged();
    if (afterChange === 'idle') await idle();
    let started = performance.now();
    document.querySelector(`#nav [data-view="${key}"]`).click();
    layout();
    result.view.push(performance.now() - started);
    const markup = main.innerHTML;
    main.innerHTML = '';
    layout();
    started = performance.now();
    main.innerHTML = markup;
    layout();
    result.bare.push(performance.now() - started);
  }
  return result;
}
