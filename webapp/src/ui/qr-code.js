// A QR code as SVG markup. The SVG holds only the squares (the library's drawing), never the text.
import qrcode from 'qrcode-generator';
import { html, trusted } from '../logic/html.js';

export function qrCode(text, label) {
  const qr = qrcode(0, 'M');
  qr.addData(text);
  qr.make();
  return html`<div class="qrCode" role="img" aria-label="${label}" data-modules="${qr.getModuleCount()}">${trusted(qr.createSvgTag({ cellSize: 4, margin: 16, scalable: true }))}</div>`;
}
