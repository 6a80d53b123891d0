// On a phone each row of a list table shows as a card of its own (styles.css); every cell then
// names its column, which it takes here from the table's head.
export function labelTableCells(root) {
  root.querySelectorAll('.tablewrap > table').forEach((table) => {
    const names = Array.from(table.querySelectorAll(':scope > thead th')).map((th) => th.textContent.trim());
    table.querySelectorAll(':scope > tbody > tr').forEach((row) => {
      Array.from(row.cells).forEach((cell, i) => {
        if (names[i] && !cell.hasAttribute('colspan')) cell.setAttribute('data-label', names[i]);
      });
    });
  });
}
