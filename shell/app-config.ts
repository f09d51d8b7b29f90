// Values shared with the host build; esbuild substitutes them from config/app.json.
declare const __APP_CONFIG__: {
  name: string;
  identifier: string;
  version: string;
  accountServerOrigin: string;
  devServerOrigins: string[];
};

export const appConfig = __APP_CONFIG__;
