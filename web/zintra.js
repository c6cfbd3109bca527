// The page around the two programs: loads a program's module, shows its
// frames on the canvas, hands it the keyboard, the key strip and Ctrl-Break,
// and shows its end with a way to start again (a fresh module each time).
'use strict';
(() => {
  const kWidth = 720, kHeight = 400;
  const programs = {
    reader: { script: 'reader.js', factory: 'ZintraReader' },
    applyform: { script: 'applyform.js', factory: 'ZintraForm' },
  };
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), frame = $('frame'), typed = $('typed'), statusLine = $('status');
  const download = $('download');
  const context = canvas.getContext('2d', { alpha: false });
  const encoder = new TextEncoder();

  // What the benchmark and the page tests read: the frames shown (time,
  // palette sum), the times of the keys sent, the end.
  const probe = (window.zintra = { program: null, frames: [], keys: [], ended: null });

  const scripts = {};
  function loadScript(src) {
    return (scripts[src] ||= new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + src));
      document.head.append(script);
    }));
  }

  // One run of one program. The module calls present() and finished();
  // a stopped session's module is left waiting for good.
  class Session {
    constructor(name) {
      this.name = name;
      this.module = null;
      this.ready = false;
      this.stopped = false;
      this.ended = false;
      this.image = null;
    }
    present(heap, pointer, dacSum, x, y, width, height) {
      if (this.stopped) return;
      if (!this.image || this.image.data.buffer !== heap.buffer || this.pointer !== pointer) {
        this.image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, kWidth * kHeight * 4), kWidth, kHeight);
        this.pointer = pointer;
      }
      context.putImageData(this.image, 0, 0, x, y, width, height);
      if (probe.frames.length < 100000) probe.frames.push({ t: performance.now(), dacSum });
    }
    finished(broken, exitCode) {
      if (this.stopped) return;
      this.ended = true;
      showEnd(this, broken, exitCode);
    }
  }

  let session = null;
  let fileUrl = null;

  // The issue a site made by `issuec web` carries, fetched once.
  let issue = null;
  function issueFile() {
    return (issue ||= fetch('issue.bin').then(async (response) => {
      if (!response.ok) throw new Error('cannot load issue.bin');
      return new Uint8Array(await response.arrayBuffer());
    }));
  }

  async function start(name) {
    if (session) session.stopped = true;
    const run = (session = new Session(name));
    Object.assign(probe, { program: name, frames: [], keys: [], ended: null });
    for (const button of document.querySelectorAll('.program'))
      button.setAttribute('aria-pressed', String(button.dataset.program === name));
    history.replaceState(null, '', name === 'reader' ? location.pathname : '#' + name);
    // The last application stays downloadable until a new one is written:
    // starting again never loses it.
    statusLine.textContent = '';
    try {
      await loadScript(programs[name].script);
      if (run.stopped) return;
      run.module = { zintraPage: run, printErr: (text) => console.warn(text) };
      await window[programs[name].factory](run.module);
      // The web kit's reader takes its issue now, then starts.
      if (run.module._zintra_issue_file) {
        const bytes = await issueFile();
        if (run.stopped) return;
        const room = run.module._zintra_issue_file_room();
        run.module.HEAPU8.set(bytes.subarray(0, room), run.module._zintra_issue_file());
        run.module._zintra_issue_file_length(bytes.length);
        run.module.callMain([]);
      }
      run.ready = true;
    } catch (error) {
      if (!run.stopped) statusLine.textContent = 'The program could not start: ' + error.message;
    }
  }

  function showEnd(run, broken, exitCode) {
    probe.ended = { broken: Boolean(broken), exitCode, t: performance.now() };
    let text;
    if (broken) text = 'Ended with Ctrl-Break.';
    else if (run.name === 'reader') text = 'The reader has ended.';
    else if (exitCode === 0) text = 'The form is complete.';
    else if (exitCode === 255) text = 'The form was broken off with Ctrl-Break.';
    else text = `The form ended with runtime error ${exitCode}.`;
    statusLine.textContent = text + ' "Start again" runs it anew.';
    if (run.name === 'applyform') offerFile(run, exitCode);
    $('restart').focus({ preventScroll: true });
  }

  // The form's file as it lies in the module's file system, byte for byte.
  function offerFile(run, exitCode) {
    let bytes;
    try {
      bytes = run.module.FS.readFile('WEXLNET.APP');
    } catch {
      return;  // never created
    }
    if (fileUrl) URL.revokeObjectURL(fileUrl);
    fileUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    download.href = fileUrl;
    download.textContent =
      `Download WEXLNET.APP (${bytes.length} bytes${exitCode === 0 ? '' : ', as far as it was written'})`;
    download.hidden = false;
  }

  // A key as the browser names it, with its modifiers; true when the PC took it.
  function sendKey(key, modifiers) {
    const run = session;
    if (!run || !run.ready || run.ended) return false;
    const bytes = encoder.encode(key);
    if (bytes.length > 31) return false;
    const text = run.module._zintra_key_text();
    run.module.HEAPU8.set(bytes, text);
    run.module.HEAPU8[text + bytes.length] = 0;
    return run.module._zintra_key(modifiers) === 1;
  }

  function sendBreak() {
    if (session && session.ready && !session.ended) session.module._zintra_break();
  }

  document.addEventListener('keydown', (event) => {
    if (event.isComposing || event.key === 'Tab') return;  // Tab stays the page's focus key
    const target = event.target;
    const onControl = target !== canvas && target !== typed && target.closest('button, a, input, select, textarea');
    if (onControl && (event.key === 'Enter' || event.key === ' ')) return;  // the control's own
    // With text selected, Ctrl-C copies it; otherwise it is Ctrl-Break.
    if (event.ctrlKey && event.key.toLowerCase() === 'c' && String(window.getSelection()) !== '') return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    if (sendKey(event.key, modifiers)) {
      event.preventDefault();
      probe.keys.push(event.timeStamp);
    }
  });

  // Soft keyboards type into the hidden field; each character is a key.
  typed.addEventListener('input', () => {
    for (const character of typed.value) sendKey(character, 0);
    typed.value = '';
  });

  const focusScreen = () => {
    if (document.activeElement !== typed) canvas.focus({ preventScroll: true });
  };
  // The strip's keys go down on touch, and the moving keys repeat while
  // held, as a PC keyboard's do; Enter or Space on a focused one presses it.
  const repeating = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown']);
  let repeat = 0;
  const stopRepeat = () => clearTimeout(repeat);
  const pressStripKey = (key) => {
    if (sendKey(key, 0)) probe.keys.push(performance.now());
  };
  for (const button of document.querySelectorAll('#keystrip [data-key]')) {
    const key = button.dataset.key;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // keeps the focus (and a soft keyboard) where it is
      stopRepeat();
      pressStripKey(key);
      if (!repeating.has(key)) return;
      const again = (delay) => {
        repeat = setTimeout(() => {
          pressStripKey(key);
          again(70);
        }, delay);
      };
      again(450);
    });
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stopRepeat);
    button.addEventListener('click', (event) => {
      if (event.detail === 0) pressStripKey(key);  // from the keyboard; a pointer pressed it already
      focusScreen();
    });
  }
  $('typing').addEventListener('click', () => typed.focus());
  $('break').addEventListener('click', () => {
    sendBreak();
    focusScreen();
  });
  $('restart').addEventListener('click', () => {
    start(session ? session.name : 'reader');
    canvas.focus({ preventScroll: true });
  });
  for (const button of document.querySelectorAll('.program'))
    button.addEventListener('click', () => {
      start(button.dataset.program);
      canvas.focus({ preventScroll: true });
    });
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));

  // The largest 4:3 screen that fits in the window with the controls above
  // it and the key strip below, in whole device pixels; a whole number of
  // them for each scan line where that costs at most a tenth of the size.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const reserved = $('keystrip').offsetHeight + $('controls').offsetHeight + 24;
    const width = Math.floor(frame.clientWidth * ratio);
    const height = Math.floor(Math.max(150, window.innerHeight - reserved) * ratio);
    let h = Math.min(height, Math.floor((width * 3) / 4));
    const whole = h - (h % kHeight);
    if (whole >= h * 0.9) h = whole;
    const w = Math.round((h * 4) / 3);
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
  }
  // The program first: its script and module load while the page lays itself out.
  start(location.hash === '#applyform' ? 'applyform' : 'reader');
  window.addEventListener('resize', fit);
  fit();
  canvas.focus({ preventScroll: true });
})();
