// Which part of a long list one page shows. A page asked for past the end (after a delete emptied
// the last page) shows the last page that has rows; a list with no rows still has page 1.

export const TABLE_PAGE = 50;
// Cards: 30 fill whole rows of a grid of 2, 3, 5 or 6 columns.
export const CARD_PAGE = 30;

// `from` is the index of the page's first row, `to` one past its last.
export function pageWindow(count, wanted, size) {
  const pages = Math.max(1, Math.ceil(count / size));
  const asked = Math.floor(Number(wanted));
  const page = Number.isFinite(asked) ? Math.min(Math.max(asked, 1), pages) : 1;
  const from = (page - 1) * size;
  return { page, pages, from, to: Math.min(count, from + size) };
}
