// The documents' markdown turned into elements, for the documents viewer and the lesson beside
// the screen. The text is always set as text, never as HTML, so nothing in a document can run or
// inject markup. Only what the documents use is understood: headings, paragraphs, lists, tables,
// fenced code, comments, and code spans, bold, emphasis, links and pictures inline.
//
// Where a document speaks of commands (the native program's command line), it keeps beside them
// what one does in the page instead, in a comment its other readers do not show:
//
//   <!-- page: What one does in the page (markdown). -->
//   The command wording, any number of lines and blocks.
//   <!-- /page -->
//
// Every page shows the comment's text in place of the lines up to its end; any other comment is
// left out.
'use strict';

window.hydralMarkdown = (function () {
  function slug(text) {
    return text.toLowerCase().replace(/[^\p{L}\p{N}\s_-]/gu, '').trim().replace(/\s/g, '-');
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

  const PAGE_WORDING = /^\s*page:\s*([\s\S]*?)\s*$/;
  const PAGE_WORDING_END = '<!-- /page -->';
  const startsComment = (line) => line.trimStart().startsWith('<!--');

  // how: link(href) → { target, lesson, newTab } for a link as written (target null: text only),
  // pictures (false leaves them out), anchors (false: headings without ids), headingOffset (added
  // to each heading's level).
  function renderer(how) {
    const { link, pictures = true, anchors = true, headingOffset = 0 } = how;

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
          if (!pictures) continue;
          const image = document.createElement('img');
          image.alt = alt;
          if (isWebAddress(source)) image.src = source;
          parent.append(image);
        } else if (label !== undefined) {
          parent.append(linkElement(label, href));
        } else {
          const element = document.createElement(bold !== undefined ? 'strong' : 'em');
          appendInline(element, bold ?? em ?? em2);
          parent.append(element);
        }
      }
      if (at < text.length) parent.append(text.slice(at));
    }

    function linkElement(label, href) {
      const { target, lesson, newTab } = link(href);
      const element = document.createElement(target === null ? 'span' : 'a');
      if (target !== null) element.href = target;
      if (newTab) {
        element.target = '_blank';
        element.rel = 'noopener';
      }
      if (lesson) {
        element.className = 'lesson';
        element.title = 'Open this lesson in the program';
      }
      appendInline(element, label);
      return element;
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

    // A list and the lists inside it: an item indented further than the list's first is an item
    // of a list inside the item before it; a line that is no item goes on the item before it.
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

    // A comment from line i: the index after it, and its text. One never closed runs to the end.
    function comment(lines, i) {
      let end = i;
      while (end < lines.length && !lines[end].includes('-->')) end += 1;
      const text = lines.slice(i, end + 1).join('\n');
      const body = text.slice(text.indexOf('<!--') + 4);
      return { next: end + 1, body: body.includes('-->') ? body.slice(0, body.indexOf('-->')) : body };
    }

    // The page's wording of the command wording that follows (up to its end) in its place.
    function commentBlocks(lines, i, blocks) {
      const { next, body } = comment(lines, i);
      const wording = PAGE_WORDING.exec(body);
      if (wording === null) return next;
      blocks.push(...render(wording[1]));
      const end = lines.findIndex((later, at) => at >= next && later.trim() === PAGE_WORDING_END);
      return end < 0 ? next : end + 1;
    }

    function render(markdown) {
      const lines = markdown.replace(/\r\n/g, '\n').split('\n');
      const blocks = [];
      let i = 0;
      while (i < lines.length) {
        const line = lines[i];
        if (line.trim() === '') {
          i += 1;
        } else if (startsComment(line)) {
          i = commentBlocks(lines, i, blocks);
        } else if (line.startsWith('```')) {
          const code = [];
          for (i += 1; i < lines.length && !lines[i].startsWith('```'); i += 1) code.push(lines[i]);
          i += 1;
          const pre = document.createElement('pre');
          pre.textContent = code.join('\n');
          blocks.push(pre);
        } else if (/^#{1,6}\s/.test(line)) {
          const [, hashes, title] = /^(#+)\s+(.*)$/.exec(line);
          const heading = block(`h${Math.min(6, hashes.length + headingOffset)}`, title);
          if (anchors) heading.id = slug(heading.textContent);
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
          const end = lines.findIndex((later, at) => at > i && (later.trim() === '' || startsComment(later)));
          blocks.push(list(lines.slice(i, end < 0 ? lines.length : end)));
          i = end < 0 ? lines.length : end;
        } else {
          const paragraph = [];
          for (; i < lines.length && lines[i].trim() !== '' && !/^(#{1,6}\s|```)/.test(lines[i]) &&
                 !startsComment(lines[i]) && !(paragraph.length > 0 && LIST_ITEM.test(lines[i])); i += 1) {
            paragraph.push(lines[i].trim());
          }
          const element = block('p', paragraph.join(' '));
          if (element.childNodes.length > 0) blocks.push(element);  // not a picture left out
        }
      }
      return blocks;
    }

    return render;
  }

  // The elements of a document's markdown, rendered as how says (see renderer).
  function render(markdown, how) {
    return renderer(how)(markdown);
  }

  return { render, slug, isWebAddress };
})();
