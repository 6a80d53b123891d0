// Other windows of the same profile. Each window holds a whole copy of the document; after another
// window saves, take the stored one, so this window's next save does not write back a stale copy
// over the other's change.
const SYNCCHANNEL = 'tovra_house_rent_sync_v1';

let channel = null;

export function announceSave() {
  if (channel) channel.postMessage('saved');
}

export function listenToOtherWindows(onSaved) {
  if (typeof BroadcastChannel !== 'function') return;
  channel = new BroadcastChannel(SYNCCHANNEL);
  channel.onmessage = () => onSaved();
}
