// ESLint for the page. Run from ui/ with `-c lint/eslint.config.js`, so that file patterns are
// relative to ui/. Besides the usual checks it enforces the direction of imports between the
// folders of ui/src, which docs/architecture.md describes.
import js from "@eslint/js";
import prettier from "eslint-config-prettier";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// What each folder of ui/src may import from the others (itself always included).
const allowed = {
  lib: [],
  ipc: ["lib"],
  stores: ["ipc", "lib"],
  hooks: ["stores", "ipc", "lib"],
  "components/ui": ["lib"],
  components: ["components/ui", "hooks", "stores", "ipc", "lib"],
  screens: ["components", "components/ui", "hooks", "stores", "ipc", "lib"],
  app: ["screens", "components", "components/ui", "hooks", "stores", "ipc", "lib"],
};
const folders = Object.keys(allowed);

// The files of ipc that tools/ipc_surface writes: the records, results and enumerations the
// backend declares. Folders below ipc may import their types (never values), so that a rule of
// lib or a primitive names the backend's type instead of a copy of it.
const generatedIpc = "(commands|command_records|command_results|enumerations|event_surface)";
const typesFrom = { lib: ["ipc"], "components/ui": ["ipc"] };

// "components" covers "@/components/x" but not "@/components/ui/x", which is its own folder.
function patternsOf(folder) {
  if (folder === "components") return { regex: "^@/components(/(?!ui(/|$)).*)?$" };
  return { regex: `^@/${folder}(/.*)?$` };
}

// A screen imports only its own folder by path: what two screens share lives in src/components.
const screenPatterns = [
  {
    regex: "^@/screens(/|$)",
    message: "A screen may not import another screen; move what they share to src/components.",
  },
  {
    regex: "^\\.\\./",
    message: "A screen may not import another screen; move what they share to src/components.",
  },
];

// The shell's object is reached only by ipc/ (and its platform by lib/shell_platform.ts), and the
// web view's storage only by lib/local_settings.ts. Matched by property name, so an alias of
// window or globalThis (`const w = globalThis.window; w.__KELMORA__`) is caught as well.
const shellObject = [
  "MemberExpression[property.name='__KELMORA__']",
  "MemberExpression[property.value='__KELMORA__']",
  "ObjectPattern > Property[key.name='__KELMORA__']",
].map((selector) => ({ selector, message: "Reach the shell through @/ipc." }));
const webStorage = [
  "MemberExpression[property.name=/^(local|session)Storage$/]",
  "MemberExpression[property.value=/^(local|session)Storage$/]",
  "ObjectPattern > Property[key.name=/^(local|session)Storage$/]",
].map((selector) => ({ selector, message: "Keep page settings in @/lib/local_settings." }));
const storageGlobals = ["localStorage", "sessionStorage"].map((name) => ({
  name,
  message: "Keep page settings in @/lib/local_settings.",
}));

// Screens and the frame take a component folder through its public face (its index.ts), never
// its insides; the files directly in src/components are their own faces.
const componentFaces = [
  {
    regex: "^@/components/[^/]+/",
    message: 'Import a component folder through its index ("@/components/<folder>"), not its insides.',
  },
];

function boundaryRule(folder) {
  const banned = folders.filter((f) => f !== folder && !allowed[folder].includes(f));
  const message = (f) => `src/${folder} may not import src/${f} (see "Layers" in docs/architecture.md).`;
  const bannedPatterns = (f) =>
    (typesFrom[folder] ?? []).includes(f)
      ? [
          {
            regex: `^@/${f}/${generatedIpc}$`,
            allowTypeImports: true,
            message: `${message(f)} Only its types.`,
          },
          { regex: `^@/${f}(?!/${generatedIpc}$)(/.*)?$`, message: message(f) },
        ]
      : [{ ...patternsOf(f), message: message(f) }];
  return {
    files: [`src/${folder}/**/*.{ts,tsx}`],
    ignores: folder === "components" ? ["src/components/ui/**"] : [],
    rules: {
      "@typescript-eslint/no-restricted-imports": [
        "error",
        {
          patterns: [
            ...banned.flatMap((f) => [
              ...bannedPatterns(f),
              {
                regex: `^(\\.\\./)+${f}(/|$)`,
                message: `src/${folder} may not import src/${f}; import across folders through "@/…".`,
              },
            ]),
            ...(folder === "screens" ? screenPatterns : []),
            ...(folder === "screens" || folder === "app" ? componentFaces : []),
          ],
        },
      ],
    },
  };
}

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**", "lint/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      "no-restricted-syntax": ["error", ...shellObject, ...webStorage],
      "no-restricted-globals": ["error", ...storageGlobals],
    },
  },
  ...folders.map(boundaryRule),
  {
    files: ["src/ipc/**/*.ts", "src/lib/shell_platform.ts"],
    rules: { "no-restricted-syntax": ["error", ...webStorage] },
  },
  {
    // A record store applies its own commands' answers; what a change touches beyond them is
    // read again by stores/follow.ts from the backend's change lists. The ui store only reads.
    files: ["src/stores/*_store.ts"],
    ignores: ["src/stores/ui_store.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              regex: "^\\./\\w+_store$",
              message:
                "A store changes no other store: name what a command changes in its table entry (stores/follow.ts).",
            },
          ],
        },
      ],
    },
  },
  {
    files: ["src/lib/local_settings.ts"],
    rules: { "no-restricted-syntax": ["error", ...shellObject], "no-restricted-globals": "off" },
  },
  {
    // Tests and their fakes may reach across folders to set up what they check.
    files: ["src/**/*.test.{ts,tsx}", "src/**/fake_*.ts"],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      "@typescript-eslint/no-restricted-imports": "off",
      "no-restricted-syntax": "off",
      "no-restricted-globals": "off",
      "@typescript-eslint/no-this-alias": "off",
    },
  },
  prettier,
);
