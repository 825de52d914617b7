// Runs a WASI program built by emscripten (-sSTANDALONE_WASM) under Node, with the arguments,
// the environment and the file system of this process; exits with the program's exit code.
//   node tests/web/run_wasi.mjs PROGRAM.wasm [ARGS...]
import fs from 'node:fs';
import process from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
if (!program) {
  console.error('usage: run_wasi.mjs PROGRAM.wasm [ARGS...]');
  process.exit(2);
}
const wasi = new WASI({ version: 'preview1', args: [program, ...args], env: process.env,
                        preopens: { '/': '/' }, returnOnExit: true });
// What emscripten's C library asks of its JavaScript beyond WASI: memory growth is nothing to
// JavaScript here, the file system calls that GoogleTest may make are refused (ENOSYS), and
// std::random_device's entropy comes from Node.
let memory = null;
const kNoSys = -52;
const env = {
  emscripten_notify_memory_growth() {},
  __syscall_mkdir: () => kNoSys,
  __syscall_unlink: () => kNoSys,
  __syscall_rmdir: () => kNoSys,
  __syscall_stat64: () => kNoSys,
  getentropy(at, length) {
    crypto.getRandomValues(new Uint8Array(memory.buffer, at, length));
    return 0;
  },
};
const module = await WebAssembly.compile(fs.readFileSync(program));
const instance = await WebAssembly.instantiate(module, { ...wasi.getImportObject(), env });
memory = instance.exports.memory;
process.exit(wasi.start(instance));
