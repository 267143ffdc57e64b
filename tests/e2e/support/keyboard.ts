// Moving through the page with the keyboard alone, as a user without a mouse does.
import type { Locator, Page } from 'playwright-core';

/** A focus target: a test run in the page on document.activeElement, with one argument. */
export interface Target {
  what: string;
  test: (arg: string) => boolean;
  arg: string;
}

/** The button whose label (or accessible label) is exactly `name`. */
export const button = (name: string): Target => ({
  what: `the button "${name}"`,
  arg: name,
  test: (label) => {
    const el = document.activeElement as HTMLElement | null;
    return el?.tagName === 'BUTTON' && (el.getAttribute('aria-label') || el.innerText).trim() === label;
  },
});

/** The element matching a CSS selector. */
export const element = (selector: string): Target => ({
  what: selector,
  arg: selector,
  test: (css) => document.activeElement?.matches(css) === true,
});

/** Presses Tab until the target has the focus; fails after `limit` presses. */
export async function tabTo(page: Page, target: Target, limit = 80): Promise<void> {
  for (let i = 0; i < limit; i += 1) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(target.test, target.arg)) return;
  }
  throw new Error(`Tab never reached ${target.what}`);
}

/** Whether the focus lies inside `scope`. */
export const focusInside = (scope: Locator) => scope.evaluate((el) => el.contains(document.activeElement));
