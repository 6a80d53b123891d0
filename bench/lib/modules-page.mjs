// The page the save and drawing benchmarks run in: the application from its source modules, the
// same code the built app.js bundles (see openWithModules). Code run in the page reaches what it
// times through `window.appModules()`. It is defined before every load, so it outlives reloads, and
// imports only when called, after start-up, so the page still loads its modules in its own order.
import { openWithModules } from '../../tests/web/lib/app.mjs';

function defineAppModules() {
  window.appModules = async () => {
    const [store, changes, shell] = await Promise.all([
      import('./src/store/document.js'), import('./src/ui/changes.js'), import('./src/ui/shell.js')]);
    return { currentDoc: store.currentDoc, save: changes.save, render: shell.render };
  };
}

export function openModulesPage() {
  return openWithModules({ beforeStart: (page) => page.addInitScript(defineAppModules) });
}
