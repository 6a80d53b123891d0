// The tenant information form for the police: filled from the records, labelled in the page's
// language, blank lines for what is not known, and printed as one A4 page with nothing of the shell.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { documentWith, openOnDocument, showView } from './lib/rental.mjs';

const run = promisify(execFile);

// A 2×2 PNG, enough for an image to load and print.
const PICTURE = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNkYPjPwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';
const FAMILY = Array.from({ length: 40 }, (_, i) => `Member ${i + 1} (child)`).join('; ');

const DOC = documentWith({
  settings: { name: 'Test House', owner: 'Abdul Malek', phone: '01700-000000', address: 'Road 4, Dhanmondi', rentDay: 5 },
  units: [{ id: 'U-1', unit: 'C-3', property: 'Shapla Villa', floor: '3', status: 'occupied' }],
  tenants: [
    {
      id: 'T-1', name: 'Rahim Uddin', phone: '01711000101', altPhone: '01811000102', email: 'rahim@example.com', dob: '1987-05-18',
      idType: 'জাতীয় পরিচয়পত্র (NID)', idNo: '1990123456', father: 'Karim Uddin', mother: 'Amena Begum', spouse: 'Salma Akter',
      profession: 'Engineer', organization: 'Delta Works', officeAddress: 'Motijheel, Dhaka', presentAddress: 'C-3, Shapla Villa',
      permanentAddress: 'Village Kashban, Comilla', emergencyName: 'Sakib Uddin', emergencyPhone: '01711000103',
      emergencyRelation: 'Brother', familyMembers: FAMILY, previousLandlord: 'Motaleb Mia', photo: PICTURE, signature: PICTURE
    },
    // A record from an early version: name and phone only, no lease.
    { id: 'T-2', name: 'Karima', phone: '01911000201' }
  ],
  leases: [{ id: 'L-1', agreementNo: 'AGR-1', tenantId: 'T-1', tenant: 'Rahim Uddin', unit: 'C-3', start: '2026-03-01', monthlyRent: 10000, status: 'active' }]
});

const readForm = (page) => page.evaluate(async () => {
  const sheet = document.querySelector('.regForm');
  await Promise.all(Array.from(sheet.querySelectorAll('img')).map((img) => img.decode().catch(() => {})));
  return {
    title: [document.querySelector('.modalHead h3').textContent, sheet.querySelector('h2').textContent],
    sections: Array.from(sheet.querySelectorAll('.regSection h4')).map((h) => h.textContent),
    lines: Array.from(sheet.querySelectorAll('.regLine')).map((line) => [line.querySelector('.regLabel').textContent, line.querySelector('.regValue').textContent]),
    // A picture shows as a loaded image, a missing one as an empty frame.
    photo: sheet.querySelector('.regPhoto').naturalWidth > 0 ? 'picture' : sheet.querySelector('.regPhoto').tagName,
    signature: sheet.querySelector('.regSigns .regSignature').naturalWidth > 0 ? 'picture' : sheet.querySelector('.regSigns .regSignature').tagName,
    signs: Array.from(sheet.querySelectorAll('.regSigns span:last-child')).map((s) => s.textContent)
  };
});

async function openForm(page, tenantId) {
  await showView(page, 'tenants');
  await page.click(`[data-viewtenant="${tenantId}"]`);
  await page.click('#tenantRegistration');
}

// The printed form as a PDF: its page count, page size and text.
async function printed(page, folder) {
  await page.emulateMedia({ media: 'print' });
  const file = join(folder, 'form.pdf');
  await writeFile(file, await page.pdf({ preferCSSPageSize: true }));
  await page.emulateMedia({ media: 'screen' });
  const info = (await run('pdfinfo', [file])).stdout;
  return {
    pages: Number(/^Pages:\s+(\d+)/m.exec(info)[1]),
    size: /^Page size:.*\((\w+)\)/m.exec(info)[1],
    text: (await run('pdftotext', ['-layout', file, '-'])).stdout
  };
}

describe('tenant information form', () => {
  let folder;
  let app;
  before(async () => {
    folder = await mkdtemp(join(tmpdir(), 'tovra-form-'));
    app = await openOnDocument(DOC);
  });
  after(async () => {
    await app.close();
    await rm(folder, { recursive: true, force: true });
  });

  test('English: every field from the records, the photo and signature, and one A4 page without the shell', async () => {
    const { page } = app;
    await openForm(page, 'T-1');
    const form = await readForm(page);
    assert.deepEqual(form.title, ['Tenant Information Form', 'Tenant Information Form']);
    assert.deepEqual(form.sections, ["Tenant's personal details", 'Addresses and occupation', 'Emergency contact and family', 'Residence', 'Landlord']);
    assert.deepEqual(form.lines, [
      ['Name:', 'Rahim Uddin'], ["Father's name:", 'Karim Uddin'], ["Mother's name:", 'Amena Begum'], ["Spouse's name:", 'Salma Akter'],
      ['Date of birth:', '18 May 1987'], ['Marital status:', ''], ['Religion:', ''], ['Education:', ''],
      ['Phone:', '01711000101, 01811000102'], ['E-mail:', 'rahim@example.com'], ['Identity document:', 'National ID card (NID)'],
      ['Document number:', '1990123456'],
      ['Present address:', 'C-3, Shapla Villa'], ['Permanent address:', 'Village Kashban, Comilla'], ['Profession:', 'Engineer'],
      ['Organisation:', 'Delta Works'], ['Office address:', 'Motijheel, Dhaka'],
      ['Emergency contact:', 'Sakib Uddin'], ['Relation:', 'Brother'], ['Emergency phone:', '01711000103'],
      ['Family members and relations:', FAMILY], ['Previous landlord and contact:', 'Motaleb Mia'],
      ['Building:', 'Shapla Villa'], ['Unit:', 'C-3'], ['Floor:', '3'], ['Lease start date:', '1 Mar 2026'],
      ["Landlord's name:", 'Abdul Malek'], ['Phone:', '01700-000000'], ['Address:', 'Road 4, Dhanmondi']
    ]);
    assert.deepEqual([form.photo, form.signature], ['picture', 'picture']);
    assert.deepEqual(form.signs, ["Tenant's signature and date", "Landlord's signature and date"]);

    // A long family list still leaves one sheet.
    const pdf = await printed(page, folder);
    assert.deepEqual([pdf.pages, pdf.size], [1, 'A4']);
    for (const text of ['Tenant Information Form', 'Rahim Uddin', '1990123456', 'Shapla Villa', 'Abdul Malek', "Landlord's signature"]) {
      assert.ok(pdf.text.includes(text), `the page prints ${text}`);
    }
    for (const text of ['Dashboard', 'Police form', 'Print', 'Logout', 'Tenants & Identity']) {
      assert.ok(!pdf.text.includes(text), `the page leaves out ${text}`);
    }
    assert.deepEqual(app.errors, []);
    await page.click('#xModal');
  });

  test('Bengali: labels in Bengali, an early record without a lease prints blank lines, never undefined or a dash', async () => {
    const { page } = app;
    await page.click('.app-shell [data-lang="bn"]');
    await openForm(page, 'T-2');
    const form = await readForm(page);
    assert.deepEqual(form.title, ['ভাড়াটিয়া নিবন্ধন ফরম', 'ভাড়াটিয়া নিবন্ধন ফরম']);
    const filled = form.lines.filter(([, value]) => value !== '');
    assert.deepEqual(filled, [
      ['নাম:', 'Karima'], ['মোবাইল নম্বর:', '০১৯১১০০০২০১'],
      ['বাড়িওয়ালার নাম:', 'Abdul Malek'], ['মোবাইল নম্বর:', '০১৭০০-০০০০০০'], ['ঠিকানা:', 'Road 4, Dhanmondi']
    ]);
    assert.equal(form.lines.length, 29);
    assert.deepEqual(form.lines.slice(22, 26).map(([label]) => label), ['বাড়ি/ভবন:', 'ইউনিট:', 'তলা:', 'ভাড়া শুরুর তারিখ:']);
    // No picture: empty frames to paste a photo and sign on.
    assert.deepEqual([form.photo, form.signature], ['SPAN', 'SPAN']);

    const pdf = await printed(page, folder);
    assert.equal(pdf.pages, 1);
    assert.ok(pdf.text.includes('ভাড়াটিয়া নিবন্ধন ফরম') && pdf.text.includes('Karima'));
    for (const text of ['undefined', 'null', '—', 'ড্যাশবোর্ড']) assert.ok(!pdf.text.includes(text), `the page leaves out ${text}`);
    assert.deepEqual(app.errors, []);
  });
});
