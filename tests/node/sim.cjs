// Starts gearwick-sim for a node-insim test (path in GEARWICK_SIM), waits for its ready line, and collects
// what it prints so a test can wait for a line.
'use strict';
const { spawn } = require('node:child_process');
const net = require('node:net');
const dgram = require('node:dgram');

// A port nobody uses at the moment: the system's pick for a socket bound to port 0.
async function freePort(kind = 'tcp') {
  if (kind === 'udp') {
    const socket = dgram.createSocket('udp4');
    await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
    const { port } = socket.address();
    await new Promise((resolve) => socket.close(resolve));
    return port;
  }
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

class Sim {
  constructor(args) {
    const program = process.env.GEARWICK_SIM;
    if (!program) throw new Error('GEARWICK_SIM must name the gearwick-sim program');
    this.lines = [];
    this.waiters = [];
    this.stderr = '';
    this.child = spawn(program, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let pending = '';
    this.child.stdout.on('data', (chunk) => {
      pending += chunk.toString('utf8');
      let end;
      while ((end = pending.indexOf('\n')) >= 0) {
        this.lines.push(pending.slice(0, end));
        pending = pending.slice(end + 1);
      }
      this.waiters = this.waiters.filter((w) => !w());
    });
    this.child.stderr.on('data', (chunk) => { this.stderr += chunk.toString('utf8'); });
    this.exited = new Promise((resolve) => this.child.on('exit', resolve));
  }

  // The first line (since `from`) that `match` accepts; rejects after `ms`.
  waitFor(match, ms = 10000, from = 0) {
    return new Promise((resolve, reject) => {
      const look = () => {
        const found = this.lines.slice(from).find(match);
        if (found === undefined) return false;
        clearTimeout(timer);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== look);
        reject(new Error(`no such line within ${ms} ms; printed: ${JSON.stringify(this.lines)}; stderr: ${this.stderr}`));
      }, ms);
      if (!look()) this.waiters.push(look);
    });
  }

  ready() { return this.waitFor((line) => line.startsWith('ready ')); }

  send(command) { this.child.stdin.write(command + '\n'); }

  async quit() {
    this.child.stdin.end('quit\n');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

// Resolves with the first event `name` of `emitter` that `match` accepts, or rejects after `ms`.
function nextEvent(emitter, name, match = () => true, ms = 5000) {
  return new Promise((resolve, reject) => {
    const listener = (value) => {
      if (!match(value)) return;
      clearTimeout(timer);
      emitter.removeListener(name, listener);
      resolve(value);
    };
    const timer = setTimeout(() => {
      emitter.removeListener(name, listener);
      reject(new Error(`no ${String(name)} within ${ms} ms`));
    }, ms);
    emitter.on(name, listener);
  });
}

module.exports = { Sim, freePort, nextEvent };
