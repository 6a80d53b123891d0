// The page's current language and the pick between each text's Bengali and English form.

let current = 'bn';

export function currentLang() {
  return current;
}

export function useLang(code) {
  current = code;
}

export function tr(bn, en) {
  return current === 'bn' ? bn : en;
}
