// The page around the two programs: loads a program's module, shows its
// frames on the canvas, hands it the keyboard, the key strip and Ctrl-Break,
// and shows its end with a way to start again (a fresh module each time).
// The address follows the reader (#news while that entry is open, the form
// at #applyform), and so do the text view, the title and the live region.
'use strict';
(() => {
  const kWidth = 720, kHeight = 400;
  const programs = {
    reader: { script: 'reader.js', wasm: 'reader.wasm', factory: 'ZintraReader' },
    applyform: { script: 'applyform.js', wasm: 'applyform.wasm', factory: 'ZintraForm' },
  };
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen'), typed = $('typed'), statusLine = $('status');
  const download = $('download');
  const textToggle = $('text-toggle'), announce = $('announce');
  const baseTitle = document.title;
  // This script runs before the issue's text below it is parsed, so that the
  // reader loads meanwhile: the text and its entries are looked up when needed.
  const textView = () => $('text');
  let entryList = null;
  function entries() {
    if (entryList) return entryList;
    const list = [...document.querySelectorAll('#text article[data-entry]')].map((article) => ({
      number: Number(article.dataset.entry), name: article.id, title: article.querySelector('h2').textContent, article,
    }));
    if (document.readyState !== 'loading') entryList = list;
    return list;
  }
  const context = canvas.getContext('2d', { alpha: false });
  const encoder = new TextEncoder();

  // What the benchmark and the page tests read: the frames shown (time,
  // palette sum), the times of the keys sent, the end.
  const probe = (window.zintra = { program: null, frames: [], keys: [], ended: null, reader: null });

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
      if (!textReady) setTimeout(showText);
      if (probe.frames.length < 100000) probe.frames.push({ t: performance.now(), dacSum });
    }
    // The reader's state after each key, and the entry its viewer shows (0: none).
    reader(menu, item, viewing) {
      if (this.stopped) return;
      probe.reader = { menu, item, viewing };
      readerMoved(viewing);
    }
    finished(broken, exitCode) {
      if (this.stopped) return;
      this.ended = true;
      showEnd(this, broken, exitCode);
    }
  }

  // The hidden text is laid out after the first frame (zintra.css), or a
  // while after the page, when no program comes up.
  let textReady = false;
  function showText() {
    textReady = true;
    document.documentElement.classList.add('text-ready');
  }
  document.addEventListener('DOMContentLoaded', () => setTimeout(showText, 2000));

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

  // `entry` (the reader): the entry to open before the first frame is shown.
  async function start(name, entry = 0) {
    if (session) session.stopped = true;
    const run = (session = new Session(name));
    run.startEntry = entry;
    Object.assign(probe, { program: name, frames: [], keys: [], ended: null, reader: null });
    for (const button of document.querySelectorAll('.program'))
      button.setAttribute('aria-pressed', String(button.dataset.program === name));
    viewing = 0;
    routing = null;
    showEntry(0);
    // The last application stays downloadable until a new one is written:
    // starting again never loses it.
    statusLine.textContent = '';
    try {
      await loadScript(programs[name].script);
      if (run.stopped) return;
      run.module = {
        zintraPage: run,
        printErr: (text) => console.warn(text),
        // The module compiled once (from the page's head, or the first start), instantiated afresh.
        instantiateWasm(imports, receive) {
          const compiled = (window.zintraCompiled[name] ||= window.zintraCompile(programs[name].wasm));
          compiled.then((module) => WebAssembly.instantiate(module, imports))
            .then((instance) => receive(instance))
            .catch((error) => {
              window.zintraCompiled[name] = null;  // the next start tries again
              if (!run.stopped) statusLine.textContent = 'The program could not start: ' + error.message;
            });
          return {};
        },
        // Before main: the keys to the entry play before anything is shown.
        onRuntimeInitialized() {
          if (!run.startEntry || !run.module._zintra_open) return;
          routing = run.startEntry;
          run.module._zintra_open(run.startEntry);
        },
      };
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

  // --- addresses ---

  let viewing = 0;      // the entry the reader's viewer shows
  let routing = null;   // the entry (or 'menu') the page has sent the reader to, until it gets there

  const entryNumbered = (number) => entries().find((e) => e.number === number);
  // What the address asks for: a program and, in the reader, an entry (0: its menus).
  function wanted() {
    let hash = '';
    try {
      hash = decodeURIComponent(location.hash.slice(1));
    } catch {}  // a malformed address is an unknown one: the title screen
    if (hash === 'applyform') return { program: 'applyform', entry: 0 };
    const entry = entries().find((e) => e.name === hash);
    return { program: 'reader', entry: entry ? entry.number : 0 };
  }
  const menuAddress = () => location.pathname + location.search;

  // The text view, the title and the live region follow the open entry.
  function showEntry(number) {
    const entry = entryNumbered(number);
    for (const e of entries()) e.article.classList.toggle('open', e === entry);
    document.title = entry ? `${entry.title} — ${baseTitle}` : baseTitle;
    if (!entry) return;
    announce.textContent = entry.title;
    const view = textView();
    if (view.classList.contains('shown')) view.scrollTop = entry.article.offsetTop - view.offsetTop;
  }

  function readerMoved(now) {
    const was = viewing;
    viewing = now;
    if (now !== was) showEntry(now);
    if (routing !== null) {
      if (now === (routing === 'menu' ? 0 : routing)) {
        routing = null;
        follow();  // the address may have moved on meanwhile
      }
      return;
    }
    // The visitor's own keys: an entry opened gets its address; leaving it
    // goes back to the menu's address (the browser's Forward reopens it).
    if (now !== 0 && now !== was && entryNumbered(now)) {
      history.pushState({ entry: now }, '', '#' + entryNumbered(now).name);
    } else if (now === 0 && was !== 0 && wanted().entry === was) {
      if (history.state && history.state.entry === was) history.back();
      else history.replaceState(null, '', menuAddress());
    }
  }

  // Brings the programs to where the address says.
  function follow() {
    const want = wanted();
    if (!session || session.name !== want.program || session.ended) {
      start(want.program, want.entry);
      return;
    }
    if (want.program !== 'reader' || routing !== null) return;
    if (!session.ready) {
      session.startEntry = want.entry;
      return;
    }
    if (want.entry === viewing) return;
    if (want.entry === 0) {
      routing = 'menu';
      if (!sendKey('Escape', 0)) routing = null;
    } else {
      routing = want.entry;
      session.module._zintra_open(want.entry);
    }
  }
  window.addEventListener('popstate', follow);
  window.addEventListener('hashchange', follow);

  textToggle.addEventListener('click', () => {
    const shown = textView().classList.toggle('shown');
    textToggle.setAttribute('aria-pressed', String(shown));
    showEntry(viewing);
  });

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
    if (wanted().entry) history.replaceState(null, '', menuAddress());
    start(session ? session.name : 'reader');
    canvas.focus({ preventScroll: true });
  });
  for (const button of document.querySelectorAll('.program'))
    button.addEventListener('click', () => {
      const name = button.dataset.program;
      if (wanted().program !== name || wanted().entry) history.pushState(null, '', name === 'reader' ? menuAddress() : '#' + name);
      start(name);
      canvas.focus({ preventScroll: true });
    });
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));

  // The program first: its script and module load while the page lays itself
  // out. An entry's address loaded directly gets its menu's address before
  // it, so Back goes to the menu, as if the visitor had walked there; it
  // waits for the text, which names the entries.
  function boot() {
    const first = wanted();
    if (first.entry) {
      history.replaceState(null, '', menuAddress());
      history.pushState({ entry: first.entry }, '', '#' + entryNumbered(first.entry).name);
    }
    start(first.program, first.entry);
  }
  if (['', '#', '#applyform'].includes(location.hash) || document.readyState !== 'loading') boot();
  else document.addEventListener('DOMContentLoaded', boot);
  window.addEventListener('resize', window.zintraFit);
  canvas.focus({ preventScroll: true });

  // Offline after one visit: the service worker keeps this build's files.
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
})();
