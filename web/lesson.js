// The lesson beside the screen, and the toolbar's menu of lessons. A session that a lesson's
// script began shows that lesson's text (what is set up, what to do next, what to watch, the
// questions) in the column beside the screen, read from the lessons' document itself
// (docs/lessons.md, or from a file docs/documents.js) and drawn by the documents' renderer, which
// shows the page's wording where the document speaks of commands. Its pictures are left out: the
// screen beside it is the picture. The menu lists the document's lessons as links that start a
// lesson in this page, as any lesson's link does (the running session stays kept), and shows a
// hidden lesson again.
'use strict';

(function () {
  const page = window.hydralPage;
  if (!page) {  // a browser without WebAssembly: no program, no lesson to start
    document.querySelector('.lesson-menu > button').disabled = true;
    return;
  }
  const markdown = window.hydralMarkdown;
  const element = (id) => document.getElementById(id);
  const section = element('lesson');
  const text = element('lesson-text');
  const closeButton = element('lesson-close');
  const menuPlace = document.querySelector('.toolbar .lesson-menu');
  const menuButton = menuPlace.querySelector(':scope > button');
  const menu = element('lesson-menu');
  const list = element('lesson-list');
  const shownButton = element('lesson-shown');

  const FROM_A_FILE = window.location.protocol === 'file:';
  const DOCUMENT = 'docs/lessons.md';
  const DOCUMENTS_SCRIPT = 'docs/documents.js';  // window.hydralDocuments, hydralLessonScripts
  const LESSON_SCRIPT_LINK = /^\.\.\/lessons\/([A-Za-z0-9_-]+)\.keys$/;

  let current = null;  // { name, title, markdown } of the running session's lesson, or null
  let lessonsAsked = null;  // the promise of the document's lessons
  let started = 0;  // sessions started: a lesson's text arriving late for an older one is dropped

  // --- the lessons' document ----------------------------------------------------------------

  async function lessonsDocument() {
    if (FROM_A_FILE) {
      await page.loadScript(DOCUMENTS_SCRIPT);
      const lessonsText = window.hydralDocuments?.['lessons.md'];
      if (typeof lessonsText !== 'string') throw new Error(`${DOCUMENTS_SCRIPT} holds no lessons`);
      return lessonsText;
    }
    const response = await fetch(DOCUMENT);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.text();
  }

  // The document's lessons in its order: each section under a heading of level 2 that links to a
  // script in lessons/, named after the first script it links to. [{ name, title, markdown }]
  function lessonsOf(lessonsText) {
    const sections = [];
    let fenced = false;
    for (const line of lessonsText.replace(/\r\n/g, '\n').split('\n')) {
      if (line.startsWith('```')) fenced = !fenced;
      if (!fenced && /^#{1,2}\s/.test(line)) {
        sections.push([line]);
      } else if (sections.length > 0) {
        sections.at(-1).push(line);
      }
    }
    return sections.flatMap((lines) => {
      if (!lines[0].startsWith('## ')) return [];
      const sectionText = lines.join('\n');
      const script = /\]\((\.\.\/lessons\/[A-Za-z0-9_-]+\.keys)\)/.exec(sectionText);
      if (script === null) return [];
      const [heading] = render(lines[0]);
      return [{ name: LESSON_SCRIPT_LINK.exec(script[1])[1], title: heading.textContent, markdown: sectionText }];
    });
  }

  function lessons() {
    if (lessonsAsked === null) {
      lessonsAsked = lessonsDocument().then(lessonsOf);
      lessonsAsked.catch(() => {
        lessonsAsked = null;  // asked again next time
      });
    }
    return lessonsAsked;
  }

  // --- the lesson's links, as this page holds them ------------------------------------------

  // The address that starts a lesson in this page: the page's with its environment, and the
  // lesson's script (from a file, the script itself, as the page cannot fetch it).
  function lessonAddress(name) {
    const query = page.query();
    const script = window.hydralLessonScripts?.[`${name}.keys`];
    query.set('keys', FROM_A_FILE && typeof script === 'string' ? script : `lessons/${name}.keys`);
    return `${window.location.href.split(/[?#]/)[0]}?${query}`;
  }

  // { target, lesson, newTab }: lessons in this page, documents in the viewer beside it (a new
  // tab, so that the session goes on here), the web's own addresses; the repository's files are
  // text only.
  function link(href) {
    const lesson = LESSON_SCRIPT_LINK.exec(href);
    if (lesson) return { target: lessonAddress(lesson[1]), lesson: true, newTab: false };
    const inDocuments = /^([A-Za-z0-9_-]+\.md)?(#[^\s]*)?$/.exec(href);
    if (inDocuments && href !== '') {
      return { target: `docs/index.html?${inDocuments[1] ?? 'lessons.md'}${inDocuments[2] ?? ''}`, newTab: true };
    }
    if (href.startsWith('../') || !markdown.isWebAddress(href)) return { target: null };
    return { target: href, newTab: true };
  }

  const render = (source) => markdown.render(source, { link, pictures: false, anchors: false, headingOffset: 1 });

  // --- the section beside the screen ----------------------------------------------------------

  function showLesson(shown) {
    page.showSide(section, shown);
    shownButton.hidden = current === null;
    shownButton.textContent = shown ? 'Hide the lesson' : 'Show the lesson beside the screen';
  }

  function lessonText(lesson) {
    text.replaceChildren(...render(lesson.markdown));
    text.scrollTop = 0;
  }

  function notFetched(name, error) {
    const said = document.createElement('p');
    said.textContent = `The text of the lesson '${name}' could not be fetched (${error.message}).`;
    text.replaceChildren(said);
  }

  // A session begins: its lesson's text beside the screen, or none. The same lesson begun again
  // (Start again) stays as it was left, shown or hidden.
  async function sessionStarted({ lesson }) {
    const session = ++started;
    if (lesson !== null && lesson === current?.name) return;
    current = null;
    showLesson(false);
    if (lesson === null) return;
    try {
      const found = (await lessons()).find(({ name }) => name === lesson);
      if (session !== started || found === undefined) return;  // no lesson of the document
      current = found;
      lessonText(found);
    } catch (error) {
      if (session !== started) return;
      current = { name: lesson, title: lesson, markdown: '' };
      notFetched(lesson, error);
    }
    showLesson(true);
  }

  page.on('sessionstart', sessionStarted);

  // Hidden by its own button; the focus, if the button had it, goes back to the screen.
  closeButton.addEventListener('pointerdown', (event) => event.preventDefault());
  closeButton.addEventListener('click', () => {
    const hadFocus = section.contains(document.activeElement);
    showLesson(false);
    if (hadFocus) page.focusScreen();
  });

  // --- the menu -------------------------------------------------------------------------------

  async function fillMenu() {
    try {
      const found = await lessons();
      list.replaceChildren(...found.map(({ name, title }) => {
        const item = document.createElement('li');
        const address = document.createElement('a');
        address.href = lessonAddress(name);
        address.textContent = title;
        if (name === current?.name) address.setAttribute('aria-current', 'true');
        item.append(address);
        return item;
      }));
    } catch (error) {
      const item = document.createElement('li');
      item.textContent = `The lessons could not be fetched (${error.message}).`;
      list.replaceChildren(item);
    }
    placeMenu();
  }

  // Under its button, ending where the button ends (clear of the controls at the window's right
  // edge, such as the lesson's own Hide), and inside the window however near its edge the button is.
  function placeMenu() {
    const width = menu.getBoundingClientRect().width;
    const button = menuButton.getBoundingClientRect();
    const left = Math.max(8, Math.min(button.right - width, document.documentElement.clientWidth - 8 - width));
    menu.style.left = `${left - menuPlace.getBoundingClientRect().left}px`;
  }

  // The promise of the menu's items, once filled.
  function openMenu(open) {
    menu.hidden = !open;
    menuButton.setAttribute('aria-expanded', String(open));
    return open ? fillMenu() : Promise.resolve();
  }

  const menuItems = () => [...menu.querySelectorAll('a[href], button')].filter((item) => !item.hidden);

  // The item after (or before) the one with the focus, round the menu; from outside it, the first
  // (or the last).
  function focusNextItem(forward) {
    const items = menuItems();
    const at = items.indexOf(document.activeElement);
    const next = forward ? (at + 1) % items.length : (at <= 0 ? items.length : at) - 1;
    items[next]?.focus();
  }

  menuButton.addEventListener('click', () => openMenu(menu.hidden));
  shownButton.addEventListener('click', () => {
    showLesson(section.hidden);
    openMenu(false);
  });

  // The menu closes when anything else is pressed or clicked, or the focus leaves it; that key
  // or click then does what it does.
  const outside = (event) => !menuPlace.contains(event.target);
  for (const type of ['pointerdown', 'keydown']) {
    document.addEventListener(type, (event) => {
      if (!menu.hidden && outside(event)) openMenu(false);
    }, true);
  }
  menuPlace.addEventListener('focusout', (event) => {
    if (!menu.hidden && !menuPlace.contains(event.relatedTarget)) openMenu(false);
  });

  // Up and Down go through the menu's items, Escape closes it and leaves the focus on its button;
  // the keys are the menu's, not the program's.
  menuPlace.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !menu.hidden) {
      openMenu(false);
      menuButton.focus();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const forward = event.key === 'ArrowDown';
      if (menu.hidden) {
        openMenu(true).then(() => focusNextItem(forward));
      } else {
        focusNextItem(forward);
      }
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  });
})();
