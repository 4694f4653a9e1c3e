// What gearwick-sim read from a program agrees with node-insim's reading of the same bytes: IS_ISI, IS_MSL
// text and sound, SMALL SSG/SSP, IS_MST. The bytes come from node-insim's client and, where the
// gearwick-cli at GEARWICK_CLI talks InSim, from Gearwick's own client too; the simulator logs each packet
// with its own reading (--insim-log), and node-insim decodes the logged bytes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { InSim } = require('node-insim');
const packets = require('node-insim/packets');
const { PacketType, IS_MSL, IS_MST, IS_SMALL, SmallType } = packets;
const { Sim, freePort, nextEvent } = require('./sim.cjs');

// The logged packets: their bytes, and the simulator's reading of them.
function readLog(file) {
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => {
    const [hex, reading] = line.split('\t');
    // A copy of its own: node-insim reads from offset 0 of the buffer's memory.
    return { bytes: Uint8Array.from(Buffer.from(hex, 'hex')), reading: JSON.parse(reading) };
  });
}

// node-insim's class for the packet, with the size unit of the connection.
function decode(bytes) {
  const Class = packets.packetTypeToClass[bytes[1]];
  const packet = new Class();
  packet.SIZE_MULTIPLIER = bytes[0] * 4 === bytes.length ? 4 : 1;
  return packet.unpack(bytes);
}

// The simulator keeps the game's bytes; node-insim turns the game's text into Unicode. The texts here
// are plain ASCII with colour codes, which both keep as they are.
function agree(logged) {
  const node = decode(logged.bytes);
  const sim = logged.reading;
  switch (sim.type) {
    case 'ISI':
      for (const field of ['ReqI', 'UDPPort', 'Flags', 'InSimVer', 'Interval', 'Admin', 'IName'])
        assert.equal(node[field], sim[field], `IS_ISI ${field}`);
      // node-insim gives the prefix byte as a one-character string, NUL for none.
      assert.equal(node.Prefix, String.fromCharCode(sim.Prefix), 'IS_ISI Prefix');
      break;
    case 'MSL':
      assert.equal(node.Sound, sim.Sound, 'IS_MSL Sound');
      assert.equal(node.Msg, sim.Msg, 'IS_MSL Msg');
      break;
    case 'MST':
      assert.equal(node.Msg, sim.Msg, 'IS_MST Msg');
      break;
    case 'SMALL':
      assert.equal(node.ReqI, sim.ReqI);
      assert.equal(node.SubT, sim.SubT);
      assert.equal(node.UVal, sim.UVal);
      break;
    case 'TINY':
      assert.equal(node.ReqI, sim.ReqI);
      assert.equal(node.SubT, sim.SubT);
      break;
    default:
      assert.fail(`a packet the test did not send: ${JSON.stringify(sim)}`);
  }
  return sim.type;
}

test('the simulator reads what node-insim sends as node-insim does', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-insim-'));
  const log = path.join(folder, 'packets.log');
  const port = await freePort();
  const sim = new Sim(['--release', '0.8C', '--insim', String(port), '--insim-log', log]);
  try {
    await sim.ready();
    const inSim = new InSim();
    const version = nextEvent(inSim, PacketType.ISP_VER);
    inSim.connect({ Host: '127.0.0.1', Port: port, IName: 'Gearwick', ReqI: 3, Flags: 4, UDPPort: 30123,
                    Prefix: '!', Interval: 0, Admin: '' });
    await version;
    inSim.send(new IS_MSL({ Msg: '^3Gearwick:^2 Saved position 3', Sound: 1 }));
    inSim.send(new IS_SMALL({ ReqI: 0, SubT: SmallType.SMALL_SSG, UVal: 5 }));
    inSim.send(new IS_SMALL({ ReqI: 0, SubT: SmallType.SMALL_SSP, UVal: 0 }));
    inSim.send(new IS_MST({ Msg: '/echo ^7last' }));
    assert.equal(await sim.waitFor((l) => l.startsWith('msl ')), 'msl ^3Gearwick:^2 Saved position 3');
    await sim.waitFor((l) => l.startsWith('mst '));
    inSim.disconnect();

    const types = readLog(log).map(agree);
    assert.deepEqual(types, ['ISI', 'MSL', 'SMALL', 'SMALL', 'MST']);
  } finally {
    await sim.quit();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// Gearwick's own client, once gearwick-cli has one: `message --insim-port` sends IS_ISI and IS_MSL.
function cliTalksInSim(cli) {
  if (!cli || !fs.existsSync(cli)) return false;
  const help = spawnSync(cli, ['--help'], { encoding: 'utf8' });
  return `${help.stdout}${help.stderr}`.includes('--insim-port');
}

test('the simulator reads what gearwick-cli sends as node-insim does', { skip: !cliTalksInSim(process.env.GEARWICK_CLI) && 'this gearwick-cli has no InSim client (no --insim-port)' }, async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'gw-insim-'));
  const log = path.join(folder, 'packets.log');
  const port = await freePort();
  const sim = new Sim(['--release', '0.8C', '--insim', String(port), '--insim-log', log]);
  try {
    const ready = await sim.ready();
    const pid = ready.split(' ')[1];
    execFileSync(process.env.GEARWICK_CLI, ['message', 'hello from Gearwick', '--pid', pid, '--insim-port', String(port)],
                 { env: { ...process.env, DISPLAY: '' }, stdio: 'pipe', timeout: 20000 });
    await sim.waitFor((l) => l.startsWith('msl '));
    const types = readLog(log).map(agree);
    assert.equal(types[0], 'ISI');
    assert.ok(types.includes('MSL'));
  } finally {
    await sim.quit();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
