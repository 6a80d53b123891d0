// Saving text made in the page as a file, through the browser's own download handling.

// `parts` are what a Blob is made of (texts are written as UTF-8).
export function downloadFile(parts, type, name) {
  const url = URL.createObjectURL(new Blob(parts, { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  // The browser has taken the file by the time this runs; the object URL is only let go.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
