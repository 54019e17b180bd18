// Where the two builds under test are, and how to run each: the native program (HYDRAL_NATIVE,
// by default the ci preset's) and the web build (HYDRAL_WEB_DIR, by default build/web).
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const nativeProgram =
  process.env.HYDRAL_NATIVE ?? path.join(sourceDir, 'build/ci/src/app/hydral');
export const webDir = process.env.HYDRAL_WEB_DIR ?? path.join(sourceDir, 'build/web');
export const webModule = path.join(webDir, 'hydral.js');

for (const needed of [nativeProgram, webModule]) {
  if (!existsSync(needed)) throw new Error(`${needed} is missing: build the ci and web presets first`);
}

function finished(run) {
  if (run.error) throw run.error;
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

// Both return { status, stdout, stderr } with the outputs as bytes.
export function runNative(args, options = {}) {
  return finished(spawnSync(nativeProgram, args, { maxBuffer: 1 << 28, ...options }));
}

export function runUnderNode(args, options = {}) {
  return finished(spawnSync(process.execPath, [webModule, ...args], { maxBuffer: 1 << 28, ...options }));
}
