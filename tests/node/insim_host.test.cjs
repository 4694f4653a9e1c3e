// node-insim's client against gearwick-sim's InSim host: the host accepts it, says its version, keeps it
// alive, answers its requests, and tells of the player's changes in packets node-insim decodes.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { InSim } = require('node-insim');
const { PacketType, TinyType, IS_TINY, StateFlags } = require('node-insim/packets');
const { Sim, freePort, nextEvent } = require('./sim.cjs');

// The keep-alive every 300 ms: a program that did not answer would be dropped after 700 ms.
const kKeepAliveMs = 300;

async function connect(port, name) {
  const inSim = new InSim();
  const version = nextEvent(inSim, PacketType.ISP_VER);
  inSim.connect({ Host: '127.0.0.1', Port: port, IName: name, ReqI: 1, Flags: 4 });
  return { inSim, version: await version };
}

for (const release of [{ arg: '0.8C', version: '0.8C', insim: 10 }, { arg: '7D', version: '0.7D', insim: 9 }]) {
  test(`the host of ${release.arg} accepts node-insim and says its version`, async () => {
    const port = await freePort();
    const sim = new Sim(['--release', release.arg, '--insim', String(port), '--insim-keepalive', String(kKeepAliveMs)]);
    try {
      await sim.ready();
      const { inSim, version } = await connect(port, 'node-insim');
      assert.equal(version.ReqI, 1);
      assert.equal(version.Version, release.version);
      assert.equal(version.Product, 'S3');
      assert.equal(version.InSimVer, release.insim);
      inSim.disconnect();
    } finally {
      await sim.quit();
    }
  });
}

test('a program that answers the keep-alives stays connected; the host answers its requests', async () => {
  const port = await freePort();
  const sim = new Sim(['--release', '0.8C', '--insim', String(port), '--insim-keepalive', String(kKeepAliveMs),
                       '--name', 'Éva', '--plate', 'GW-42', '--code', 'FBM', '--track', 'AS3']);
  try {
    await sim.ready();
    const { inSim } = await connect(port, 'node-insim');
    let disconnected = false;
    inSim.on('disconnect', () => { disconnected = true; });
    let keepAlives = 0;
    inSim.on(PacketType.ISP_TINY, (tiny) => { if (tiny.SubT === TinyType.TINY_NONE) keepAlives += 1; });
    // Three times the time after which a silent program is dropped.
    await new Promise((resolve) => setTimeout(resolve, 7 * kKeepAliveMs));
    assert.ok(keepAlives >= 4, `keep-alives received: ${keepAlives}`);
    assert.equal(disconnected, false);

    const reply = nextEvent(inSim, PacketType.ISP_TINY, (t) => t.SubT === TinyType.TINY_REPLY);
    inSim.send(new IS_TINY({ ReqI: 7, SubT: TinyType.TINY_PING }));
    assert.equal((await reply).ReqI, 7);

    const state = nextEvent(inSim, PacketType.ISP_STA);
    inSim.send(new IS_TINY({ ReqI: 8, SubT: TinyType.TINY_SST }));
    const sta = await state;
    assert.equal(sta.ReqI, 8);
    assert.equal(sta.Track, 'AS3');
    assert.ok(sta.Flags & StateFlags.ISS_GAME);
    assert.equal(sta.ViewPLID, 1);
    assert.equal(sta.NumP, 1);

    const player = nextEvent(inSim, PacketType.ISP_NPL);
    inSim.send(new IS_TINY({ ReqI: 9, SubT: TinyType.TINY_NPL }));
    const npl = await player;
    assert.equal(npl.ReqI, 9);
    assert.equal(npl.PLID, 1);
    assert.equal(npl.PType & 6, 0, 'a local human player');
    assert.equal(npl.PName, 'Éva');
    assert.equal(npl.Plate, 'GW-42');
    assert.equal(npl.CName, 'FBM');

    // Into the garage and back: the player pits, then joins again; each change comes with the state.
    const pitted = nextEvent(inSim, PacketType.ISP_PLP);
    const garageState = nextEvent(inSim, PacketType.ISP_STA, (s) => s.ReqI === 0 && s.ViewPLID === 0);
    sim.send('state garage');
    assert.equal((await pitted).PLID, 1);
    await garageState;
    const joined = nextEvent(inSim, PacketType.ISP_NPL);
    const trackState = nextEvent(inSim, PacketType.ISP_STA, (s) => s.ReqI === 0 && s.ViewPLID === 1);
    sim.send('state track');
    assert.equal((await joined).PName, 'Éva');
    await trackState;

    const menuState = nextEvent(inSim, PacketType.ISP_STA, (s) => (s.Flags & StateFlags.ISS_FRONT_END) !== 0);
    const left = nextEvent(inSim, PacketType.ISP_PLL);
    sim.send('state idle');
    assert.equal((await left).PLID, 1);
    await menuState;
    inSim.disconnect();
  } finally {
    await sim.quit();
  }
});

test('a program that never answers a keep-alive is dropped', async () => {
  const port = await freePort();
  const sim = new Sim(['--release', '0.8C', '--insim', String(port), '--insim-keepalive', String(kKeepAliveMs)]);
  try {
    await sim.ready();
    const inSim = new InSim();
    // Its keep-alive answer taken away: the program stays silent.
    inSim.removeListener(PacketType.ISP_TINY, inSim.handleKeepAlive);
    const version = nextEvent(inSim, PacketType.ISP_VER);
    inSim.connect({ Host: '127.0.0.1', Port: port, IName: 'silent', ReqI: 1 });
    await version;
    await nextEvent(inSim, 'disconnect', () => true, 20 * kKeepAliveMs);
  } finally {
    await sim.quit();
  }
});
