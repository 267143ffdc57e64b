export type Theme = 'light' | 'dark';
/** What the user chose: a theme, or "system" to follow the system's light or dark appearance. */
export type ThemeChoice = Theme | 'system';

export const THEME_STORAGE_KEY = 'orvane.theme';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function isChoice(value: unknown): value is ThemeChoice {
  return value === 'light' || value === 'dark' || value === 'system';
}

/** The remembered choice; anything else (or unreadable storage) gives "light". */
export function readStoredTheme(): ThemeChoice {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return isChoice(stored) ? stored : 'light';
  } catch {
    return 'light';
  }
}

/** The theme the page shows now, as set on the document root. */
export function currentTheme(): Theme {
  const value = document.documentElement.getAttribute('data-theme');
  return value === 'light' ? 'light' : 'dark';
}

function systemTheme(): Theme {
  return typeof window.matchMedia === 'function' && window.matchMedia(DARK_QUERY).matches ? 'dark' : 'light';
}

let stopFollowing: (() => void) | null = null;

/** Shows the choice; "system" shows the system's appearance now and whenever it changes. */
export function showTheme(choice: ThemeChoice): void {
  stopFollowing?.();
  stopFollowing = null;
  const apply = () => document.documentElement.setAttribute('data-theme', choice === 'system' ? systemTheme() : choice);
  apply();
  if (choice !== 'system' || typeof window.matchMedia !== 'function') return;
  const query = window.matchMedia(DARK_QUERY);
  query.addEventListener('change', apply);
  stopFollowing = () => query.removeEventListener('change', apply);
}

/** Shows the choice at once and remembers it; a storage failure still leaves the page switched. */
export function chooseTheme(choice: ThemeChoice): void {
  showTheme(choice);
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, choice);
  } catch {
    // storage unavailable: the running page keeps the theme
  }
}
