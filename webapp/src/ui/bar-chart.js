// A bar chart drawn as inline SVG: groups of bars, one group per label, and a legend. Bars take the
// series colours; texts take the colour of the text around them, so the chart reads in both themes
// and in print.
import { html } from '../logic/html.js';
import { money } from '../logic/format.js';

const SERIES_CLASSES = ['series1', 'series2'];
const WIDTH = 960;
const LEFT = 80;
const HEIGHT = 212;
const BASE = 170;
const TOP = 16;

// `groups`: [{ label, year, values: [number, ...] }]; `names`: the series' names, in the values'
// order. A group's year is written under its label where the year starts and under the first group.
export function barChart(groups, names) {
  const largest = Math.max(1, ...groups.flatMap((group) => group.values.map((value) => Math.max(0, value))));
  const slot = (WIDTH - LEFT) / Math.max(1, groups.length);
  const barWidth = Math.max(2, (slot - 6) / names.length);
  const bars = groups.map((group, g) => {
    const x0 = LEFT + g * slot + 3;
    const columns = group.values.map((value, s) => {
      const height = (Math.max(0, value) / largest) * (BASE - TOP);
      return html`<rect class="${SERIES_CLASSES[s]}" x="${(x0 + s * barWidth).toFixed(1)}" y="${(BASE - height).toFixed(1)}" width="${(barWidth - 1).toFixed(1)}" height="${height.toFixed(1)}"><title>${names[s]} ${group.label}${group.year ? ` ${group.year}` : ''}: ${money(value)}</title></rect>`;
    });
    const x = (x0 + slot / 2 - 3).toFixed(1);
    const yearShown = group.year && (g === 0 || group.year !== groups[g - 1].year);
    return html`${columns}<text x="${x}" y="186" text-anchor="middle">${group.label}</text>${yearShown ? html`<text x="${x}" y="202" text-anchor="middle">${group.year}</text>` : ''}`;
  });
  const legend = names.map((name, s) => html`<span class="legendItem"><i class="${SERIES_CLASSES[s]}"></i>${name}</span>`);
  return html`
    <figure class="barChart">
      <svg viewBox="0 0 ${WIDTH} ${HEIGHT}" role="img" aria-label="${names.join(' / ')}">
        <line x1="${LEFT}" y1="${BASE}" x2="${WIDTH}" y2="${BASE}"></line>
        <text x="${LEFT - 6}" y="${TOP + 4}" text-anchor="end">${money(largest)}</text>
        ${bars}
      </svg>
      <figcaption>${legend}</figcaption>
    </figure>`;
}
