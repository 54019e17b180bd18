// The handbook and the lessons, read beside the page: docs/?NAME.md shows docs/NAME.md. The
// markdown is turned into elements with the text always set as text, never as HTML, so nothing
// in a document can run or inject markup. Only what the documents use is understood: headings,
// paragraphs, lists, tables, fenced code, and code spans, bold, emphasis, links and pictures
// inline. A lesson's script opens in the page with one click: ../lessons/NAME.keys links go to
// the page with ?keys=lessons/NAME.keys.
//
// Opened from a file, the viewer may not fetch its neighbours: the texts then come from
// documents.js (window.hydralDocuments), and a lesson's link carries its script itself
// (window.hydralLessonScripts), as the page opened from a file cannot fetch one either.
'use strict';

(function () {
  const content = document.getElementById('content');

  const LESSON_LINK = '../?keys=lessons/';
  const FROM_A_FILE = window.location.protocol === 'file:';
  const builtIn = (texts, name) => (Object.hasOwn(texts ?? {}, name) ? texts[name] : undefined);

  function slug(text) {
    return text.toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').trim().replace(/\s/g, '-');
  }

  // The page playing a lesson's script; from a file, the page itself (not its folder) with the
  // script in the address.
  function lessonLink(name) {
    const script = builtIn(window.hydralLessonScripts, name);
    if (FROM_A_FILE && script !== undefined) return `../index.html?keys=${encodeURIComponent(script)}`;
    return `${LESSON_LINK}${name}`;
  }

  // A link as the site holds it: documents in this viewer, lesson scripts in the page, nothing
  // but relative addresses and the web's own schemes. { target, lesson }, target null for none.
  function linkTarget(href) {
    const lesson = /^\.\.\/lessons\/([A-Za-z0-9_-]+\.keys)$/.exec(href);
    if (lesson) return { target: lessonLink(lesson[1]), lesson: true };
    return { target: pageLinkTarget(href), lesson: false };
  }

  function pageLinkTarget(href) {
    if (href.startsWith('../')) return null;  // the repository's, not the site's
    const document = /^([A-Za-z0-9_-]+\.md)(#[^\s]*)?$/.exec(href);
    if (document) return `?${document[1]}${document[2] ?? ''}`;
    return isWebAddress(href) ? href : null;
  }

  // Whether an address, read as the browser reads it (which drops leading control characters,
  // for one), leads to a web page and not to a script or other scheme.
  function isWebAddress(address) {
    try {
      return ['http:', 'https:', window.location.protocol]
        .includes(new URL(address, window.location.href).protocol);
    } catch {
      return false;
    }
  }

  const INLINE = /\\([\\`*_{}[\]()#+.!|<>-])|(`+)([^`]+?)\2|!\[([^\]]*)\]\(([^)\s]+)\)|\[([^\]]+)\]\(([^)\s]+)\)|\*\*(.+?)\*\*|\*([^*\s][^*]*?)\*|(?<![\w])_([^_\s][^_]*?)_(?![\w])/g;

  function appendInline(parent, text) {
    let at = 0;
    for (const match of text.matchAll(INLINE)) {
      if (match.index > at) parent.append(text.slice(at, match.index));
      at = match.index + match[0].length;
      const [, escaped, ticks, code, alt, source, label, href, bold, em, em2] = match;
      if (escaped) {
        parent.append(escaped);
      } else if (ticks) {
        const element = document.createElement('code');
        element.textContent = code;
        parent.append(element);
      } else if (source !== undefined) {
        const image = document.createElement('img');
        image.alt = alt;
        if (isWebAddress(source)) image.src = source;
        parent.append(image);
      } else if (label !== undefined) {
        const { target, lesson } = linkTarget(href);
        const link = document.createElement(target === null ? 'span' : 'a');
        if (target !== null) link.href = target;
        if (lesson) {
          link.className = 'lesson';
          link.title = 'Open this lesson in the program';
        }
        appendInline(link, label);
        parent.append(link);
      } else {
        const element = document.createElement(bold !== undefined ? 'strong' : 'em');
        appendInline(element, bold ?? em ?? em2);
        parent.append(element);
      }
    }
    if (at < text.length) parent.append(text.slice(at));
  }

  function block(tag, text) {
    const element = document.createElement(tag);
    appendInline(element, text);
    return element;
  }

  // A row's cells, split at the bars that are not escaped (\| is a bar in a cell).
  const cells = (line) => line.trim().replace(/^\||(?<!\\)\|$/g, '').split(/(?<!\\)\|/)
    .map((cell) => cell.trim());
  const LIST_ITEM = /^\s*([-*+]|\d+\.)\s+(.*)$/;

  const indentOf = (line) => /^\s*/.exec(line)[0].length;

  // A list and the lists inside it: an item indented further than the list's first is an item of a
  // list inside the item before it; a line that is no item goes on the item before it.
  function list(lines) {
    const element = document.createElement(/^\s*\d/.test(lines[0]) ? 'ol' : 'ul');
    const indent = indentOf(lines[0]);
    let item = null;
    let text = '';
    const finish = () => item?.prepend(...block('span', text).childNodes);
    for (let i = 0; i < lines.length; i += 1) {
      const match = LIST_ITEM.exec(lines[i]);
      if (match && indentOf(lines[i]) > indent && item !== null) {
        let end = i + 1;
        while (end < lines.length && !(LIST_ITEM.test(lines[end]) && indentOf(lines[end]) <= indent)) end += 1;
        item.append(list(lines.slice(i, end)));
        i = end - 1;
      } else if (match) {
        finish();
        item = document.createElement('li');
        element.append(item);
        text = match[2];
      } else {
        text += ` ${lines[i].trim()}`;
      }
    }
    finish();
    return element;
  }

  function render(markdown) {
    const lines = markdown.replace(/\r\n/g, '\n').split('\n');
    const blocks = [];
    let i = 0;
    while (i < lines.length) {
      const line = lines[i];
      if (line.trim() === '') {
        i += 1;
      } else if (line.startsWith('```')) {
        const code = [];
        for (i += 1; i < lines.length && !lines[i].startsWith('```'); i += 1) code.push(lines[i]);
        i += 1;
        const pre = document.createElement('pre');
        pre.textContent = code.join('\n');
        blocks.push(pre);
      } else if (/^#{1,6}\s/.test(line)) {
        const [, hashes, title] = /^(#+)\s+(.*)$/.exec(line);
        const heading = block(`h${hashes.length}`, title);
        heading.id = slug(heading.textContent);
        blocks.push(heading);
        i += 1;
      } else if (line.trim().startsWith('|') && /^\s*\|?[\s:|-]+\|?\s*$/.test(lines[i + 1] ?? '')) {
        const table = document.createElement('table');
        const head = table.createTHead().insertRow();
        for (const cell of cells(line)) head.append(block('th', cell));
        const body = table.createTBody();
        for (i += 2; i < lines.length && lines[i].trim().startsWith('|'); i += 1) {
          const row = body.insertRow();
          for (const cell of cells(lines[i])) row.append(block('td', cell));
        }
        blocks.push(table);
      } else if (LIST_ITEM.test(line)) {
        const end = lines.findIndex((later, at) => at > i && later.trim() === '');
        blocks.push(list(lines.slice(i, end < 0 ? lines.length : end)));
        i = end < 0 ? lines.length : end;
      } else {
        const paragraph = [];
        for (; i < lines.length && lines[i].trim() !== '' && !/^(#{1,6}\s|```)/.test(lines[i]) &&
               !(paragraph.length > 0 && LIST_ITEM.test(lines[i])); i += 1) {
          paragraph.push(lines[i].trim());
        }
        blocks.push(block('p', paragraph.join(' ')));
      }
    }
    return blocks;
  }

  // The element a fragment names; null for none, or for a fragment cut inside a character.
  function headingOf(hash) {
    try {
      return hash ? document.getElementById(decodeURIComponent(hash.slice(1))) : null;
    } catch {
      return null;
    }
  }

  async function fetched(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.text();
  }

  async function show() {
    const name = window.location.search.slice(1);
    if (!/^[A-Za-z0-9_-]+\.md$/.test(name)) {
      content.textContent = 'Which document? The handbook is ?handbook.md, the lessons ?lessons.md.';
      return;
    }
    try {
      content.replaceChildren(...render(builtIn(window.hydralDocuments, name) ?? await fetched(name)));
      const first = content.querySelector('h1');
      if (first) document.title = first.textContent;
      headingOf(window.location.hash)?.scrollIntoView();
    } catch (error) {
      content.textContent = `The document '${name}' could not be fetched (${error.message}).`;
    }
  }

  window.hydralDocs = { render };
  show();
})();
