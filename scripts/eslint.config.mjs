// ESLint's settings for the web console's pages: ES modules in a browser,
// no build step; ESLint's recommended rules and a few of the house's.
// scripts/lint-js.sh runs it and names where ESLint's own rules are.
import { pathToFileURL } from 'node:url';

const js = (await import(pathToFileURL(process.env.ESLINT_JS).href)).default;

const browser = Object.fromEntries([
  'window', 'document', 'location', 'navigator', 'fetch', 'WebSocket', 'URL', 'URLSearchParams',
  'Image', 'Intl', 'NodeFilter', 'Event', 'getComputedStyle', 'setTimeout', 'clearTimeout',
  'setInterval', 'clearInterval', 'confirm', 'prompt', 'innerWidth', 'console',
].map((name) => [name, 'readonly']));

export default [
  { ignores: ['**/vendor/**'] },
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: browser },
    rules: {
      eqeqeq: 'error',
      'no-var': 'error',
      'prefer-const': 'error',
      'no-implicit-globals': 'error',
      'no-unused-vars': ['error', { args: 'none' }],
      'no-console': 'error',
    },
  },
];
