/*
 * Work on a list with at most `limit` items in flight: enough to keep a connection busy while each
 * answer is opened, few enough not to crowd the server or the page. After the first failure no new
 * item starts; the ones already running are awaited, then that failure is thrown.
 */
export async function mapAtMost(items, limit, work) {
  const results = new Array(items.length);
  let next = 0;
  let failure = null;
  async function worker() {
    while (failure === null && next < items.length) {
      const index = next++;
      try {
        results[index] = await work(items[index], index);
      } catch (error) {
        failure ??= { error };
      }
    }
  }
  await Promise.all(Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker));
  if (failure) throw failure.error;
  return results;
}
