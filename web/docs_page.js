// The handbook and the lessons, read beside the page: docs/?NAME.md shows docs/NAME.md, its
// markdown turned into elements by markdown.js (text always as text, never as HTML). A lesson's
// script opens in the page with one click: ../lessons/NAME.keys links go to the page with
// ?keys=lessons/NAME.keys.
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

  const { isWebAddress } = window.hydralMarkdown;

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

  const render = (markdown) => window.hydralMarkdown.render(markdown, { link: linkTarget });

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
