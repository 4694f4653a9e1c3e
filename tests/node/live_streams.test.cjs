// OutGauge and OutSim from gearwick-sim, switched on by SMALL_SSG and SMALL_SSP of two node-insim
// programs with a UDP port each, decoded by node-insim's own receivers.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { InSim, OutGauge, OutSim, OutSimOpts } = require('node-insim');
const { PacketType, IS_SMALL, SmallType } = require('node-insim/packets');
const { Sim, freePort, nextEvent } = require('./sim.cjs');

// The stand-in engine's torque curve (src/sim/drive_model.h), for an engine of the stand-in's capacity.
const torqueAtRpm = (rpm) => 200 - ((rpm - 5000) ** 2) / 90000;
const kRpmPerRadPerSecond = 60 / (2 * Math.PI);

async function program(port, udpPort, name) {
  const inSim = new InSim();
  const version = nextEvent(inSim, PacketType.ISP_VER);
  inSim.connect({ Host: '127.0.0.1', Port: port, IName: name, ReqI: 1, Flags: 4, UDPPort: udpPort });
  await version;
  return inSim;
}

async function collect(receiver, count, ms = 5000) {
  const packets = [];
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${packets.length} of ${count} datagrams within ${ms} ms`)), ms);
    receiver.on('packet', (packet) => {
      packets.push(packet);
      if (packets.length === count) {
        clearTimeout(timer);
        resolve();
      }
    });
  });
  return packets;
}

test('OutGauge and OutSim with every block, from a dyno pull of a 0.8C stand-in', async () => {
  const port = await freePort();
  const gaugePort = await freePort('udp');
  const simPort = await freePort('udp');
  const sim = new Sim(['--release', '0.8C', '--insim', String(port), '--drive', 'dyno', '--outsim-opts', '1ff',
                       '--outsim-id', '7', '--outgauge-id', '9', '--code', 'XRG']);
  const outGauge = new OutGauge();
  const outSim = new OutSim();
  try {
    await sim.ready();
    outGauge.connect({ Host: '127.0.0.1', Port: gaugePort });
    outSim.connect({ Host: '127.0.0.1', Port: simPort, OutSimOpts: 0x1ff });
    const gauges = collect(outGauge, 20);
    const motions = collect(outSim, 100);
    const dash = await program(port, gaugePort, 'dash');
    const rig = await program(port, simPort, 'rig');
    dash.send(new IS_SMALL({ ReqI: 0, SubT: SmallType.SMALL_SSG, UVal: 1 }));
    rig.send(new IS_SMALL({ ReqI: 0, SubT: SmallType.SMALL_SSP, UVal: 1 }));

    for (const gauge of await gauges) {
      assert.equal(gauge.Car, 'XRG');
      assert.equal(gauge.ID, 9);
      assert.ok(gauge.RPM >= 999 && gauge.RPM <= 7001, `RPM ${gauge.RPM}`);
      assert.equal(gauge.Gear, 5, '4th gear');
    }
    let pulling = 0;
    for (const motion of await motions) {
      assert.equal(motion.Header, 'LFST');
      assert.equal(motion.ID, 7);
      assert.equal(motion.Gear, 5);
      assert.equal(motion.OSWheels.length, 4);
      const rpm = motion.EngineAngVel * kRpmPerRadPerSecond;
      const expected = torqueAtRpm(rpm);
      assert.ok(Math.abs(motion.MaxTorqueAtVel - expected) <= 0.01 * expected,
                `${motion.MaxTorqueAtVel} N m at ${rpm} rpm, the curve has ${expected}`);
      if (motion.OSInputs.Throttle > 0.99) pulling += 1;
    }
    assert.ok(pulling > 0, 'some datagrams during the pull');

    // Stopped again: nothing more comes.
    dash.send(new IS_SMALL({ ReqI: 0, SubT: SmallType.SMALL_SSG, UVal: 0 }));
    await new Promise((resolve) => setTimeout(resolve, 200));
    let late = 0;
    outGauge.on('packet', () => { late += 1; });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(late, 0);
    dash.disconnect();
    rig.disconnect();
  } finally {
    outGauge.disconnect();
    outSim.disconnect();
    await sim.quit();
  }
});

test('the plain OutSim packet of a 0.6 release', async () => {
  const port = await freePort();
  const simPort = await freePort('udp');
  const sim = new Sim(['--release', '6V', '--insim', String(port), '--drive', 'accelerate']);
  const outSim = new OutSim();
  try {
    await sim.ready();
    outSim.connect({ Host: '127.0.0.1', Port: simPort, OutSimOpts: 0 });
    const motions = collect(outSim, 10);
    // node-insim's client counts sizes in fours only; the 0.6 host refuses that, so a byte-counted
    // IS_ISI and SMALL go by hand.
    const net = require('node:net');
    const socket = net.connect(port, '127.0.0.1');
    await new Promise((resolve) => socket.on('connect', resolve));
    const isi = Buffer.alloc(44);
    isi.writeUInt8(44, 0); isi.writeUInt8(1, 1); isi.writeUInt8(1, 2);
    isi.writeUInt16LE(simPort, 4); isi.writeUInt16LE(4, 6); isi.writeUInt8(8, 8);
    isi.write('plain', 28, 'latin1');
    const small = Buffer.from([8, 4, 0, 1, 2, 0, 0, 0]);
    socket.write(Buffer.concat([isi, small]));
    for (const motion of await motions) {
      assert.equal(motion.ID, 0);
      assert.ok(Number.isFinite(motion.VelX) && Number.isFinite(motion.Heading));
      assert.ok(Math.abs(motion.PosX) > 65536, 'the car stands off the origin');
    }
    socket.destroy();
  } finally {
    outSim.disconnect();
    await sim.quit();
  }
});
