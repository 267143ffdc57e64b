import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
  localStorage.clear();
});

// jsdom lays nothing out: scrolling into view does nothing there.
Element.prototype.scrollIntoView ??= function scrollIntoView() {};
