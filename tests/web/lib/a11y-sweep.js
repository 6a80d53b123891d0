// Runs inside the page (added with axe-core through addScriptTag): visits every view of the shell and
// every window its controls open, in the theme and language the page shows, and lists what fails:
// axe-core's serious and critical findings, text under 12px, and on a phone controls out of reach
// without sideways scrolling. Destructive and file controls are left alone; the browser's own boxes
// answer "no".
/* global axe */
(function () {
  const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
  // Rules about the document as a whole run once a round; each view and window then runs the rest.
  const PAGE_RULES = ['document-title', 'html-has-lang', 'html-lang-valid', 'html-xml-lang-mismatch', 'meta-refresh',
    'meta-viewport', 'css-orientation-lock', 'bypass', 'frame-focusable-content', 'frame-title', 'frame-title-unique',
    'server-side-image-map', 'blink', 'marquee', 'video-caption', 'audio-caption', 'object-alt', 'area-alt', 'aria-hidden-body'];
  const WHOLE = { runOnly: { type: 'tag', values: TAGS }, resultTypes: ['violations'], iframes: false };
  let partRules = null;
  const partOptions = () => {
    partRules = partRules || axe.getRules(TAGS).map((r) => r.ruleId).filter((id) => !PAGE_RULES.includes(id));
    return { runOnly: { type: 'rule', values: partRules }, resultTypes: ['violations'], iframes: false };
  };
  // Controls that change or destroy records, leave the app, download, pick files or open the browser's
  // own calendar: not pressed here.
  const LEFT_ALONE = /^(data-deltype|data-restore|data-pickdate|data-reminder|data-listexport|data-statementcsv|data-maint|data-skipraise|data-view|data-lang|data-list.*|logout|downloadBackup|restoreBackup|confirmRestore|undoRestore|cancelRestore|toggleMenu|closeMenu|toggleTheme|closeModal|save.*)$/;

  // Findings name their elements by selector; copying each element's markup would only cost time.
  axe.configure({ noHtml: true });

  const frame = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';

  // What a control does: its action, or its first data attribute (with the form kind for `data-add`).
  function signature(el) {
    const action = el.getAttribute('data-action');
    if (action !== null) return action;
    const data = Array.from(el.attributes).find((a) => a.name.startsWith('data-') && a.name !== 'data-label');
    if (!data) return null;
    return data.name === 'data-add' ? `data-add=${data.value}` : data.name;
  }

  function openers(root, withActions) {
    const seen = new Map();
    root.querySelectorAll('button, img, a, [data-action]').forEach((el) => {
      const sig = signature(el);
      if (!sig || LEFT_ALONE.test(sig.split('=')[0]) || seen.has(sig) || !shown(el) || el.disabled) return;
      if (!withActions && el.hasAttribute('data-action')) return;
      seen.set(sig, el);
    });
    return seen;
  }

  function smallText(root, where, found) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    const reported = new Set();
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const el = node.parentElement;
      if (!node.textContent.trim() || !el || reported.has(el) || el.closest('svg') || !shown(el)) continue;
      const size = parseFloat(getComputedStyle(el).fontSize);
      if (size < 12) {
        reported.add(el);
        found.push(`${where}: ${size}px text "${node.textContent.trim().slice(0, 30)}" in ${el.tagName.toLowerCase()}.${el.className}`);
      }
    }
  }

  // Contrast where axe-core cannot judge it: text on a gradient ground (teal buttons, the active
  // menu entry) against each of the gradient's colours, and badges' borders against what is behind them.
  function rgba(text) {
    const parts = text.match(/[\d.]+/g).map(Number);
    return { r: parts[0], g: parts[1], b: parts[2], a: parts.length > 3 ? parts[3] : 1 };
  }
  const over = (top, below) => ({ r: top.r * top.a + below.r * (1 - top.a), g: top.g * top.a + below.g * (1 - top.a), b: top.b * top.a + below.b * (1 - top.a), a: 1 });
  function luminance({ r, g, b }) {
    const [R, G, B] = [r, g, b].map((v) => { const c = v / 255; return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * R + 0.7152 * G + 0.0722 * B;
  }
  function ratio(one, two) {
    const [a, b] = [luminance(one), luminance(two)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  }
  // The solid colour behind an element: the nearest ancestor's ground, translucent ones laid over it.
  function groundBehind(el) {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const colour = rgba(getComputedStyle(at).backgroundColor);
      if (colour.a > 0) layers.push(colour);
      if (colour.a === 1) break;
    }
    return layers.reduceRight((below, top) => over(top, below), { r: 255, g: 255, b: 255, a: 1 });
  }
  function gradientsAndBorders(root, where, found) {
    root.querySelectorAll('button, a, .badge').forEach((el) => {
      if (!shown(el) || !el.textContent.trim()) return;
      const style = getComputedStyle(el);
      const behind = groundBehind(el.parentElement);
      const text = over(rgba(style.color), behind);
      (style.backgroundImage.match(/rgba?\([^)]*\)/g) || []).forEach((stop) => {
        const ground = over(rgba(stop), behind);
        const r = ratio(text, ground);
        if (r < 4.5) found.push(`${where}: ${style.color} on gradient ${stop} is ${r.toFixed(2)}:1 in ${el.tagName.toLowerCase()}.${el.className}`);
      });
      if (el.classList.contains('badge')) {
        const r = ratio(over(rgba(style.borderTopColor), behind), behind);
        if (r < 3) found.push(`${where}: badge border ${style.borderTopColor} is ${r.toFixed(2)}:1 in .${el.className}`);
      }
    });
  }

  function outOfReach(root, where, found) {
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width) found.push(`${where}: the page scrolls sideways`);
    root.querySelectorAll('button, a[href], input, select, textarea').forEach((el) => {
      if (!shown(el)) return;
      const box = el.getBoundingClientRect();
      if (box.right > width + 1 || box.left < -1) found.push(`${where}: ${el.id || signature(el) || el.textContent.trim()} out of reach`);
    });
  }

  async function check(where, root, found, phone, whole = false) {
    const result = await axe.run(root, whole ? WHOLE : partOptions());
    result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical').forEach((v) => {
      v.nodes.forEach((n) => {
        const colours = n.any.length && n.any[0].data && n.any[0].data.fgColor
          ? ` (${n.any[0].data.fgColor} on ${n.any[0].data.bgColor}, ${n.any[0].data.contrastRatio}:1)` : '';
        found.push(`${where}: ${v.id} at ${n.target.join(' ')}${colours}`);
      });
    });
    smallText(root, where, found);
    gradientsAndBorders(root, where, found);
    if (phone) outOfReach(root, where, found);
  }

  function pressEscape() {
    (document.activeElement || document.body).dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
  }

  // Esc closes a window; a form holding changes (a picture the sweep cleared) asks first, and the
  // sweep lets them go. Any other question is refused, as everywhere in the sweep.
  function closeWithEscape() {
    let asked = false;
    window.confirm = () => { asked = true; return false; };
    pressEscape();
    if (asked) {
      window.confirm = () => true;
      pressEscape();
    }
    window.confirm = () => false;
  }

  // Opens a window by `opener`, checks it and what opens from it, closes it with Esc.
  async function checkWindow(opener, where, checked, found, phone, depth) {
    opener.click();
    await frame();
    const dialog = document.querySelector('#modalRoot .modal');
    if (!dialog) return;
    await check(where, document.getElementById('modalRoot'), found, phone);
    if (!dialog.contains(document.activeElement)) found.push(`${where}: the focus did not move into the window`);
    if (depth === 0) {
      for (const [sig, inner] of openers(dialog, false)) {
        if (checked.has(sig) || !inner.isConnected) continue;
        checked.add(sig);
        await checkWindow(inner, `${where} > ${sig}`, checked, found, phone, 1);
        if (!document.querySelector('#modalRoot .modal')) break;
      }
    }
    closeWithEscape();
    await frame();
    if (document.querySelector('#modalRoot .modal')) found.push(`${where}: Esc did not close the window`);
  }

  // One round: every view and the windows first met in it, in the page's current theme and language.
  window.a11ySweep = async function (label, phone) {
    window.confirm = () => false;
    window.alert = () => {};
    window.print = () => {};
    const found = [];
    const checked = new Set();
    const views = Array.from(document.querySelectorAll('#nav [data-view]')).map((b) => b.dataset.view);
    for (const view of views) {
      document.querySelector(`#nav [data-view="${view}"]`).click();
      await frame();
      const where = `${label} ${view}`;
      // The frame around the view (header, menu) is checked with the first view of each round.
      const first = view === views[0];
      await check(where, first ? document.body : document.getElementById('main'), found, phone, first);
      for (const [sig, opener] of openers(document.getElementById('main'), true)) {
        if (checked.has(sig) || !opener.isConnected) continue;
        checked.add(sig);
        await checkWindow(opener, `${where} > ${sig}`, checked, found, phone, 0);
      }
    }
    return { found, windows: Array.from(checked) };
  };

  // The whole page, or the part `selector` names (with the rules for parts).
  window.a11yCheck = async function (label, phone, selector) {
    const found = [];
    await check(label, selector ? document.querySelector(selector) : document.body, found, phone, !selector);
    return found;
  };
})();
