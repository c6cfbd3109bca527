// The built site through a real nginx (Debian's), configured by the
// example in docs/nginx-site.conf: started on a free loopback port in a
// folder of its own, stopped by close().
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { repo, site } from './harness.mjs';

const brotliModule = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function answers(url, until) {
  for (;;) {
    try {
      await fetch(url);
      return;
    } catch (error) {
      if (Date.now() > until) throw new Error(`nginx does not answer at ${url}: ${error.message}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

// The example server block, as a visitor's nginx would run it, here on
// 127.0.0.1:port over `root`.
export function siteConfig(port, root) {
  const example = fs.readFileSync(path.join(repo, 'docs/nginx-site.conf'), 'utf8');
  const server = example
    .replace(/listen 80;/, `listen 127.0.0.1:${port};`)
    .replace(/server_name [^;]+;/, 'server_name 127.0.0.1;')
    .replace(/root [^;]+;/, `root ${root};`);
  if (server === example) throw new Error('docs/nginx-site.conf: no listen, server_name or root to set');
  return server;
}

export async function startNginx(root = site) {
  if (!fs.existsSync(brotliModule)) throw new Error(`${brotliModule} is missing (tools/install-deps.sh installs it)`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zintra-nginx-'));
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
    .map((kind) => `${kind}_temp_path ${dir}/${kind};`).join('\n  ');
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    fs.writeFileSync(path.join(dir, 'nginx.conf'), `
load_module ${brotliModule};
daemon off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
${process.getuid && process.getuid() === 0 ? 'user root;  # the site may lie in a folder only root can read' : ''}
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  access_log off;
  ${temp}
  ${siteConfig(port, root)}
}
`);
    const server = spawn('nginx', ['-e', path.join(dir, 'error.log'), '-p', dir, '-c', path.join(dir, 'nginx.conf')],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    server.stderr.on('data', (chunk) => { stderr += chunk; });
    const exited = new Promise((resolve) => server.on('exit', resolve));
    const url = `http://127.0.0.1:${port}/`;
    const up = await Promise.race([answers(url, Date.now() + 10000).then(() => true), exited.then(() => false)]);
    if (up) {
      return {
        url,
        close: async () => {
          server.kill('SIGQUIT');  // nginx's graceful stop
          await exited;
          fs.rmSync(dir, { recursive: true, force: true });
        },
      };
    }
    // Another process took the port between the probe and nginx: once more.
    if (attempt === 2 || !/Address already in use/.test(stderr + readLog(dir))) {
      const why = stderr + readLog(dir);
      fs.rmSync(dir, { recursive: true, force: true });
      throw new Error('nginx did not start: ' + why);
    }
  }
}

function readLog(dir) {
  try {
    return fs.readFileSync(path.join(dir, 'error.log'), 'utf8');
  } catch {
    return '';
  }
}
