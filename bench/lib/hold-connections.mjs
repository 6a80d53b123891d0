// Holds idle connections to a server from many loopback addresses until standard input closes,
// opening a new one whenever the server closes one:
//   node bench/lib/hold-connections.mjs HOST PORT ADDRESSES PER_ADDRESS
// Addresses are 127.0.1.1, 127.0.1.2, ...; prints "held N" once all are open the first time.
import { connect } from 'node:net';

const [host, port, addresses, perAddress] = process.argv.slice(2).map((value, i) => (i === 0 ? value : Number(value)));
let stopping = false;
let opened = 0;

function hold(address) {
  const socket = connect({ host, port, localAddress: address });
  socket.on('connect', () => {
    if (++opened === addresses * perAddress) console.log(`held ${opened}`);
  });
  socket.on('error', () => {});
  socket.on('close', () => { if (!stopping) setTimeout(() => hold(address), 50); });
}

for (let a = 0; a < addresses; a++) {
  for (let c = 0; c < perAddress; c++) hold(`127.0.1.${a + 1}`);
}
process.stdin.resume();
process.stdin.on('end', () => { stopping = true; process.exit(0); });
