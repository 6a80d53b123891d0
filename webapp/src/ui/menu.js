// The menu drawer of narrow windows: ☰ opens it; its own close button, a tap beside it, Esc and
// choosing a view close it. Closing gives the focus back to ☰ while the drawer layout is in use.
import { $ } from './dom.js';
import { dialogIsOpen } from './dialog.js';

function drawerLayout() {
  return getComputedStyle($('#menuBtn')).display !== 'none';
}

export function menuIsOpen() {
  return $('#sidebar').classList.contains('show');
}

function openMenu() {
  $('#sidebar').classList.add('show');
  $('#menuBtn').setAttribute('aria-expanded', 'true');
  if (drawerLayout()) $('#menuClose').focus();
}

// True when the focus went back to ☰.
export function closeMenu() {
  const wasOpen = menuIsOpen();
  $('#sidebar').classList.remove('show');
  $('#menuBtn').setAttribute('aria-expanded', 'false');
  if (!wasOpen || !drawerLayout()) return false;
  $('#menuBtn').focus();
  return true;
}

function closeMenuOnEscape(event) {
  if (event.key !== 'Escape' || event.defaultPrevented || dialogIsOpen() || !menuIsOpen()) return;
  event.preventDefault();
  closeMenu();
}

export const menuWiring = {
  actions: [
    ['toggleMenu', () => (menuIsOpen() ? closeMenu() : openMenu())],
    ['closeMenu', closeMenu]
  ],
  documentEvents: [['keydown', closeMenuOnEscape]]
};
