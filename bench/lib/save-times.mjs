// In a modules page: the application's save alternating with a bare IndexedDB put of the same
// object at each given durability, every one timed until its transaction completes (on disk).
export async function saveTimes([rounds, durabilities]) {
  const { currentDoc, save } = await window.appModules();
  const bare = (durability) => new Promise((resolve, reject) => {
    const open = indexedDB.open('tovra_house_rent_local_db_v1');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const conn = open.result;
      const started = performance.now();
      const tx = conn.transaction('app', 'readwrite', { durability });
      tx.objectStore('app').put(currentDoc(), 'db');
      tx.oncomplete = () => { const took = performance.now() - started; conn.close(); resolve(took); };
      tx.onerror = () => reject(tx.error);
    };
  });
  const result = { save: [] };
  for (const durability of durabilities) result[durability] = [];
  for (let i = 0; i < rounds; i++) {
    const started = performance.now();
    // A save that missed IndexedDB went to the localStorage copy: not what is measured.
    if (!await save()) throw new Error('the save did not reach IndexedDB');
    result.save.push(performance.now() - started);
    for (const durability of durabilities) result[durability].push(await bare(durability));
  }
  return result;
}
