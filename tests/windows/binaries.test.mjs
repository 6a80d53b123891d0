// The shipped programs' images: 64-bit GUI programs that import only what ships with
// Windows, with no resources and no symbols.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { WINDOWS_BUILD } from './lib/wine.mjs';

const WINDOWS_DLLS = new Set(['kernel32.dll', 'user32.dll', 'msvcrt.dll', 'shell32.dll', 'advapi32.dll']);

function readPe(file) {
  const image = fs.readFileSync(file);
  const pe = image.readUInt32LE(0x3c);
  assert.equal(image.toString('latin1', pe, pe + 4), 'PE\0\0');
  const coff = pe + 4;
  const optional = coff + 20;
  const sectionCount = image.readUInt16LE(coff + 2);
  const sections = [];
  const sectionTable = optional + image.readUInt16LE(coff + 16);
  for (let i = 0; i < sectionCount; i++) {
    const at = sectionTable + i * 40;
    sections.push({
      name: image.toString('latin1', at, at + 8).replace(/\0+$/, ''),
      virtualAddress: image.readUInt32LE(at + 12),
      virtualSize: image.readUInt32LE(at + 8),
      rawOffset: image.readUInt32LE(at + 20),
    });
  }
  const fileOffset = (rva) => {
    const s = sections.find((x) => rva >= x.virtualAddress && rva < x.virtualAddress + x.virtualSize);
    return rva - s.virtualAddress + s.rawOffset;
  };
  const directory = (index) => ({
    rva: image.readUInt32LE(optional + 112 + index * 8),
    size: image.readUInt32LE(optional + 112 + index * 8 + 4),
  });
  const imports = [];
  const importDirectory = directory(1);
  for (let at = fileOffset(importDirectory.rva); image.readUInt32LE(at + 12) !== 0; at += 20) {
    const nameAt = fileOffset(image.readUInt32LE(at + 12));
    imports.push(image.toString('latin1', nameAt, image.indexOf(0, nameAt)).toLowerCase());
  }
  return {
    machine: image.readUInt16LE(coff),
    symbolCount: image.readUInt32LE(coff + 12),
    magic: image.readUInt16LE(optional),
    subsystem: image.readUInt16LE(optional + 68),
    resources: directory(2),
    sections: sections.map((s) => s.name),
    imports,
  };
}

for (const [name, file] of [
  ['installer', 'installer/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe'],
  ['launcher', 'launcher/launcher.exe'],
]) {
  test(`The ${name} is a stripped, static x86-64 GUI program without resources`, () => {
    const pe = readPe(path.join(WINDOWS_BUILD, file));
    assert.equal(pe.machine, 0x8664);
    assert.equal(pe.magic, 0x20b); // PE32+
    assert.equal(pe.subsystem, 2); // Windows GUI
    assert.deepEqual(pe.resources, { rva: 0, size: 0 });
    assert.ok(!pe.sections.includes('.rsrc'));
    assert.equal(pe.symbolCount, 0);
    assert.deepEqual(pe.sections.filter((s) => s.startsWith('.debug') || s.startsWith('/')), []);
    assert.ok(pe.imports.length > 0);
    for (const dll of pe.imports) assert.ok(WINDOWS_DLLS.has(dll), `imports ${dll}`);
  });
}
